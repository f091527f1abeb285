/*
 * Hands each link notice's title and body to the program's desktop notifier, unchanged.
 */
#include "QuorvelOutside/DesktopLinkNotices.h"

namespace Quorvel {

DesktopLinkNotices::DesktopLinkNotices(DesktopNotifier &notifier) : m_notifier(notifier) {}

void DesktopLinkNotices::postNotice(const QString &title, const QString &body)
{
    m_notifier.notify(title, body);
}

} // namespace Quorvel
