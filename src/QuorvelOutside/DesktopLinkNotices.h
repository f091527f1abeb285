#pragma once

#include "Platform/Desktop/DesktopNotifier.h"
#include "QuorvelOutside/LinkHandler.h"

namespace Quorvel {

// Link notices as the desktop's notifications, through the program's notifier (which beeps where
// none can be shown).
class DesktopLinkNotices : public LinkNotices {
public:
    // The notifier belongs to the program, which shows its other notices through it too.
    explicit DesktopLinkNotices(DesktopNotifier &notifier);

    void postNotice(const QString &title, const QString &body) override;

private:
    DesktopNotifier &m_notifier;
};

} // namespace Quorvel
