#include "TestEntry.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// No part of the program waits for the D-Bus daemon or a service on the main thread while the
// event loop runs: every call goes out with asyncCall and is answered through a watcher. A call
// that waits holds the loop for as long as the bus is slow; a local program flooding the session
// bus with large calls held the remote for seconds each time a link to a host ended (the
// keyring's presence was asked with isServiceRegistered), while Qt's D-Bus thread queued the
// flood. Ways to wait for the bus without a call of one's own are found too: QDBusInterface
// introspects its service as it is made, and QDBusConnection::connect with a sender's name asks
// the daemon for the name's owner and waits (take the signal from any sender and check it).
//
// The few places that wait run while the program starts, before it serves anything; each is
// listed below with its reason.
class BlockingBusCallTest : public QObject {
    Q_OBJECT

private slots:
    void noPartOfTheProgramWaitsForTheBus();
    void aWaitForTheBusIsFound_data();
    void aWaitForTheBusIsFound();
};

using Quorvel::TestFiles::codeOf;
using Quorvel::TestFiles::sourcesUnder;
using Quorvel::TestFiles::writeFile;

namespace {

struct StartOnly {
    QString path;
    // The line as it stands, without its indentation.
    QString line;
};

// The waits allowed: each runs only while the program starts, before it has a window, a link or
// a host to serve.
const QList<StartOnly> &startOnly()
{
    // InstanceClaim: the claim of the program's bus name (and its release when the copy hands
    // over to the login agent) is the start's first work, queued by main() as the loop's first
    // event, before the copy runs anything; a copy that can't have the name does not run.
    // SessionBusPresence: a copy that doesn't run reaches the running copy on that one's bus,
    // passes its request on and ends.
    // StatusNotifierHost: made in main() before the loop starts; it waits a short while for the
    // panel's first answer only there, so that the tray icon is shown or not from the start.
    static const QList<StartOnly> allowed{
        {QStringLiteral("Platform/Session/InstanceClaim.cpp"),
         QStringLiteral(
             "const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =")},
        {QStringLiteral("Platform/Session/InstanceClaim.cpp"),
         QStringLiteral("m_bus.interface()->registerService(m_busName,")},
        {QStringLiteral("Platform/Session/InstanceClaim.cpp"),
         QStringLiteral("m_bus.interface()->unregisterService(m_busName);")},
        {QStringLiteral("Platform/Session/SessionBusPresence.cpp"),
         QStringLiteral("QDBusConnection bus = QDBusConnection::connectToBus(holder.busAddress, "
                        "connectionName);")},
        {QStringLiteral("Platform/Desktop/StatusNotifierHost.cpp"),
         QStringLiteral("m_owner = m_bus.interface()->serviceOwner(watcherService).value();")},
        {QStringLiteral("Platform/Desktop/StatusNotifierHost.cpp"),
         QStringLiteral("pending->waitForFinished();")},
    };
    return allowed;
}

bool allowed(const QString &path, const QString &line)
{
    return std::any_of(startOnly().cbegin(), startOnly().cend(), [&](const StartOnly &entry) {
        return entry.path == path && entry.line == line;
    });
}

// Each wait for the bus in the sources under folder, as "path:line: the line", but for the
// places allowed.
QStringList waitsForTheBus(const QString &folder)
{
    // Only files that use D-Bus: a QProcess or a coroutine has a waitForFinished of its own.
    static const QRegularExpression usesBus(QStringLiteral(R"(\bQDBus|\b(session|system)Bus\b)"));
    static const QRegularExpression wait(QStringLiteral(
        // The bus daemon's own methods as QDBusConnectionInterface offers them: each waits.
        R"(\binterface\s*\(\s*\)\s*->)"
        R"(|\b(isServiceRegistered|activatableServiceNames|registeredServiceNames|serviceOwner)"
        R"(|servicePid|serviceUid|startService)\s*\()"
        // A reply waited for, a call that waits, an interface that introspects as it is made.
        R"(|\bQDBusReply\b|\bQDBusInterface\b|\bQDBus\s*::\s*Block(WithGui)?\b)"
        R"(|(\.|->)\s*call\s*\(|\bcallWithArgumentList\s*\(|\bwaitForFinished\s*\()"
        // Taking or giving up a name, and connecting to a bus.
        R"(|(\.|->)\s*(un)?registerService\s*\(|\bconnectTo(Bus|Peer)\s*\()"
        // A signal from a named sender: QtDBus asks the daemon for the name's owner and waits.
        R"(|(\.|->)\s*connect\s*\(\s*+(?!QString\s*\(\s*\)\s*,))"));
    QStringList found;
    for (const QString &path : sourcesUnder(folder)) {
        const std::optional<QString> code = codeOf(folder, path);
        if (!code) {
            found.append(path + QStringLiteral(": unreadable"));
            continue;
        }
        const QString &text = *code;
        if (!usesBus.match(text).hasMatch())
            continue;
        const QStringList lines = text.split(u'\n');
        QRegularExpressionMatchIterator hits = wait.globalMatch(text);
        qsizetype lastLine = -1;
        while (hits.hasNext()) {
            const QRegularExpressionMatch hit = hits.next();
            const qsizetype line = text.left(hit.capturedStart()).count(u'\n');
            if (line == lastLine)
                continue;
            lastLine = line;
            const QString code = lines.value(line).trimmed();
            if (!allowed(path, code))
                found.append(QStringLiteral("%1:%2: %3").arg(path).arg(line + 1).arg(code));
        }
    }
    return found;
}

} // namespace

void BlockingBusCallTest::noPartOfTheProgramWaitsForTheBus()
{
    const QString sources = qEnvironmentVariable("QUORVEL_SOURCE_DIR") + QStringLiteral("/src");
    QVERIFY(QDir(sources).exists(QStringLiteral("Quorvel/main.cpp")));
    const QStringList found = waitsForTheBus(sources);
    QVERIFY2(found.isEmpty(),
             qPrintable(QStringLiteral("Call the bus with asyncCall and answer through a "
                                       "QDBusPendingCallWatcher; take signals from any sender "
                                       "and check it: ") +
                        found.join(QStringLiteral("; "))));
}

void BlockingBusCallTest::aWaitForTheBusIsFound_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<bool>("found");
    const QString file = QStringLiteral("QuorvelClientUI/SomePart.cpp");
    const QByteArray bus("QDBusConnection bus = QDBusConnection::sessionBus();\n");
    QTest::newRow("a name asked after")
        << file << bus + "if (bus.interface()->isServiceRegistered(name).value())\n"
        << true;
    QTest::newRow("the daemon's interface kept aside")
        << file << bus + "const bool there = daemon->activatableServiceNames().value().isEmpty();\n"
        << true;
    QTest::newRow("a reply waited for")
        << file << bus + "const QDBusReply<QString> owner = bus.call(message);\n"
        << true;
    QTest::newRow("a call through the connection")
        << file << bus + "const QDBusMessage answer = bus.call(message, QDBus::Block);\n"
        << true;
    QTest::newRow("an interface made")
        << file << bus + "QDBusInterface portal(service, path, interfaceName, bus);\n"
        << true;
    QTest::newRow("a call through an interface")
        << file << bus + "portal->callWithArgumentList(QDBus::AutoDetect, method, args);\n"
        << true;
    QTest::newRow("a pending call waited for")
        << file << bus + "bus.asyncCall(message).waitForFinished();\n"
        << true;
    QTest::newRow("a name taken")
        << file << bus + "bus.registerService(QStringLiteral(\"com.example.Name\"));\n"
        << true;
    QTest::newRow("a connection made")
        << file << bus + "auto other = QDBusConnection::connectToBus(address, name);\n"
        << true;
    QTest::newRow("a signal from a named sender")
        << file << bus + "bus.connect(service, path, interfaceName, name, this, SLOT(x()));\n"
        << true;
    QTest::newRow("a signal from a named sender, on its own line")
        << file
        << bus + "QDBusConnection::sessionBus().connect(\n    service, path, i, n, this, "
                 "SLOT(x()));\n"
        << true;
    QTest::newRow("in a header") << QStringLiteral("Platform/Desktop/Some.h")
                                 << bus + "inline bool f() { return bus.call(m).type(); }\n"
                                 << true;
    QTest::newRow("an allowed line in another file")
        << file << bus + "m_bus.interface()->unregisterService(m_busName);\n"
        << true;
    QTest::newRow("an allowed line where it is allowed")
        << QStringLiteral("Platform/Session/InstanceClaim.cpp")
        << bus + "    m_bus.interface()->unregisterService(m_busName);\n"
        << false;
    QTest::newRow("a call answered later")
        << file << bus + "auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(m), this);\n"
        << false;
    QTest::newRow("a signal from any sender")
        << file << bus + "bus.connect(QString(), path, interfaceName, name, this, SLOT(x()));\n"
        << false;
    QTest::newRow("a name watched")
        << file << bus + "QDBusServiceWatcher watcher(name, bus);\nbus.send(message);\n"
        << false;
    QTest::newRow("an object exported")
        << file << bus + "bus.registerObject(path, this, QDBusConnection::ExportAllSlots);\n"
        << false;
    QTest::newRow("a Qt signal connected")
        << file << bus + "QObject::connect(watcher, &W::finished, this, [] {});\n"
        << false;
    QTest::newRow("a process waited for in a file without the bus")
        << file << QByteArray("process.waitForFinished();\n") << false;
    QTest::newRow("named in a comment")
        << file << bus + "// never bus.call(message)\n/* nor QDBusReply */\n"
        << false;
}

void BlockingBusCallTest::aWaitForTheBusIsFound()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, source);
    QFETCH(bool, found);
    QTemporaryDir sources;
    QVERIFY(sources.isValid());
    QVERIFY(writeFile(sources.filePath(path), QByteArray("// Some file.\n\n") + source));
    const QStringList waits = waitsForTheBus(sources.path());
    QCOMPARE(waits.size(), found ? 1 : 0);
    if (found)
        QVERIFY2(waits.constFirst().startsWith(path + QStringLiteral(":4: ")),
                 qPrintable(waits.constFirst()));
}

QUORVEL_GUILESS_TEST_MAIN(BlockingBusCallTest)
#include "BlockingBusCallTest.moc"
