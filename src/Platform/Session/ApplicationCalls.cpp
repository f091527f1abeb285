/*
 * Records each call as its method name and its D-Bus arguments, appended in the order they are
 * made, for ApplicationForwarder to send in that order.
 */
#include "Platform/Session/ApplicationCalls.h"

namespace Quorvel {

void ApplicationCalls::activate(const QVariantMap &platformData)
{
    m_calls.append({QStringLiteral("Activate"), {platformData}});
}

void ApplicationCalls::open(const QStringList &uris, const QVariantMap &platformData)
{
    m_calls.append({QStringLiteral("Open"), {uris, platformData}});
}

void ApplicationCalls::activateAction(const QString &actionName, const QVariantList &parameter,
                                      const QVariantMap &platformData)
{
    // The parameter list is wrapped as one QVariant, so it goes as the call's second argument and
    // is not spread into the list.
    m_calls.append(
        {QStringLiteral("ActivateAction"), {actionName, QVariant(parameter), platformData}});
}

} // namespace Quorvel
