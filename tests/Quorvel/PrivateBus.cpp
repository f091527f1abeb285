/*
 * Runs a private dbus-daemon for a test. The constructor writes a bus configuration into the given
 * temporary folder and starts the daemon in the foreground with it. That configuration sets a
 * socket "bus", a service folder "services" and a policy that allows every send, eavesdrop and
 * name. ready() waits for the daemon's first output. end() stops it and waits, and the destructor
 * calls end().
 */
#include "PrivateBus.h"

#include "TestFiles.h"

#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace Quorvel::AppTest {

namespace {

// Far beyond what a daemon needs to start or end on a loaded machine.
constexpr int daemonLimitMs = 30000;

} // namespace

PrivateBus::PrivateBus(const QTemporaryDir &folder)
    : m_address(QStringLiteral("unix:path=") + folder.filePath(QStringLiteral("bus")))
{
    const QString services = folder.filePath(QStringLiteral("services"));
    const QString config = folder.filePath(QStringLiteral("bus.conf"));
    // The file must exist before the daemon starts, since the daemon reads it then; it listens on
    // m_address and starts services found under "services".
    TestFiles::writeFile(
        config, QStringLiteral(
                    "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                    "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/"
                    "busconfig.dtd\">\n<busconfig><type>session</type><listen>%1</listen>"
                    "<servicedir>%2</servicedir><policy context=\"default\">"
                    "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                    "<allow own=\"*\"/></policy>"
                    "</busconfig>\n")
                    .arg(m_address, services)
                    .toUtf8());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // What a program the bus starts finds as its session bus.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    // Services the bus starts inherit this environment.
    m_daemon.setProcessEnvironment(environment);
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--nofork"), QStringLiteral("--print-address"),
                    QStringLiteral("--config-file=") + config});
}

PrivateBus::~PrivateBus()
{
    end();
}

bool PrivateBus::ready()
{
    // --print-address makes the daemon write its address once it listens, so any readable output
    // means ready; false on timeout or if it exits first.
    return m_daemon.waitForReadyRead(daemonLimitMs);
}

bool PrivateBus::end()
{
    // Nothing started or already ended counts as ended, so the destructor after end() does
    // nothing.
    if (m_daemon.state() == QProcess::NotRunning)
        return true;
    m_daemon.terminate();
    return m_daemon.waitForFinished(daemonLimitMs);
}

} // namespace Quorvel::AppTest
