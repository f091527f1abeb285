/*
 * Writes both role flags and the onboarded mark to the client settings and syncs them before the
 * application state is built. The state is then kept by the session, over the given model or a new
 * "Remote" one.
 */
#include "QuorvelGalleryPages/GalleryApp.h"

#include "Quorvel/AppRoles.h"
#include "Quorvel/AppState.h"
#include "QuorvelClientUI/ClientSettings.h"
#include "QuorvelGallerySupport/GallerySession.h"

namespace Quorvel {

AppState *galleryApp(GallerySession &session, bool remote, bool hosting, ClientModel *model)
{
    const auto settings = openClientSettings();
    settings->setValue(AppRoles::remoteKey, remote);
    settings->setValue(AppRoles::hostingKey, hosting);
    settings->setValue(AppRoles::onboardedKey, true);
    settings->sync();
    AppState::Options options;
    options.model = model ? model : session.makeModel(QStringLiteral("Remote"));
    return session.keep(std::make_unique<AppState>(std::move(options)));
}

} // namespace Quorvel
