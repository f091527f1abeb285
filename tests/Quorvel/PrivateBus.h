#pragma once

#include <QProcess>
#include <QString>

class QTemporaryDir;

namespace Quorvel::AppTest {

// A session bus of the test's own (dbus-daemon), as another login has; its services are those in
// the folder's "services" when it has one. It ends with this object, or earlier with end(), as a
// session's bus does when the session is over.
class PrivateBus {
public:
    explicit PrivateBus(const QTemporaryDir &folder);
    ~PrivateBus();

    // Whether it listens.
    bool ready();
    // Ends the daemon and waits until it is gone; true when it ended.
    bool end();
    const QString &address() const { return m_address; }

private:
    QString m_address;
    QProcess m_daemon;
};

} // namespace Quorvel::AppTest
