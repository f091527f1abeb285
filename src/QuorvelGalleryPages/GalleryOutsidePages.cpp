// The alert that asks whether a link may run an action: from a named application, from an
// opener the desktop did not name, with outside text that looks like markup, and with long
// outside text.

#include "QuorvelGallerySupport/GalleryRegistry.h"
#include "QuorvelGallerySupport/GallerySession.h"
#include "QuorvelOutside/LinkApprovalAlert.h"

namespace Quorvel {

namespace {

const LinkSender editor{QStringLiteral("org.example.Editor.desktop"),
                        QStringLiteral("Text Editor")};

QWidget *alertFor(const ApprovalQuestion &question)
{
    QMessageBox *alert = LinkApprovalAlert::build(question);
    alert->adjustSize();
    return alert;
}

const GalleryRegistry::Registration pages{
    {QStringLiteral("LinkApprovalAlert"), QStringLiteral("named-app"),
     GalleryPass::withoutDiscovery,
     [](GallerySession &session) {
         const GalleryText &text = session.text();
         return alertFor(
             {LinkSender{editor.appID, text.appName}, text.actionTitle, text.shownHostName()});
     }},
    {QStringLiteral("LinkApprovalAlert"), QStringLiteral("unknown-opener"),
     GalleryPass::withoutDiscovery,
     [](GallerySession &) {
         return alertFor({std::nullopt, QStringLiteral("Fan"), QStringLiteral("Studio")});
     }},
    {QStringLiteral("LinkApprovalAlert"), QStringLiteral("outside-text"),
     GalleryPass::withoutDiscovery,
     [](GallerySession &) {
         return alertFor({LinkSender{QStringLiteral("org.example.Tool.desktop"),
                                     QStringLiteral("<b>Tool</b> & Co")},
                          QStringLiteral("<i>Record</i> the whole evening's rehearsal"),
                          QStringLiteral("Basement <Mac>")});
     }},
    // As long as a title and a host's name come, one of them with no space to wrap at.
    {QStringLiteral("LinkApprovalAlert"), QStringLiteral("long-text"),
     GalleryPass::withoutDiscovery,
     [](GallerySession &) {
         return alertFor({editor,
                          QStringLiteral("WWWWMMMM Failing Action With A Very Long Title For The "
                                         "Studio W"),
                          QStringLiteral("WWWWMMMM") + QStringLiteral("WM").repeated(27) + u'0'});
     }},
};

} // namespace

} // namespace Quorvel
