/*
 * Helpers shared by browser implementations: dropping a browser while it is reporting, and
 * filtering out repeat reports of an unchanged service.
 */
#include "Platform/Discovery/ServiceBrowser.h"

namespace Quorvel {

void ServiceBrowser::dispose(ServiceBrowser *&browser, QObject *receiver)
{
    if (!browser) {
        return;
    }
    browser->disconnect(receiver);
    browser->setParent(nullptr);
    browser->deleteLater();
    browser = nullptr;
}

bool ServiceBrowser::noteReported(const BrowsedService &service)
{
    const auto known = m_reported.constFind(service.instance);
    // Any difference from the stored entry, such as a changed TXT record, falls through and
    // replaces it.
    if (known != m_reported.cend() && *known == service) {
        return false;
    }
    m_reported.insert(service.instance, service);
    return true;
}

} // namespace Quorvel
