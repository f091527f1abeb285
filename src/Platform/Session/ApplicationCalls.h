#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace Quorvel {

// The calls of org.freedesktop.Application that pass one start's request to the copy that runs,
// in the order they are sent; the running copy tells each with its platform data.
class ApplicationCalls {
public:
    // Platform data that the running copy adds to each call it takes: the process id of the bus
    // client that called, asked of the bus at call time (a caller's own entry under this key is
    // replaced).
    static constexpr char callerProcessKey[] = "caller-pid";

    struct Call {
        QString method;
        QVariantList arguments;
    };

    void activate(const QVariantMap &platformData);
    void open(const QStringList &uris, const QVariantMap &platformData);
    void activateAction(const QString &actionName, const QVariantList &parameter,
                        const QVariantMap &platformData);

    const QList<Call> &calls() const { return m_calls; }

private:
    QList<Call> m_calls;
};

} // namespace Quorvel
