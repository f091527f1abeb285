#include "Platform/Desktop/DesktopNotifier.h"
#include "StoppedBus.h"
#include "TestEntry.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

using namespace Quorvel;

namespace {

const QString notifications = QStringLiteral("org.freedesktop.Notifications");
// Debian's python, which carries python3-dbusmock; the PATH's python3 may be another one.
const QString python = QStringLiteral("/usr/bin/python3");
// Far beyond the mock's start-up.
constexpr int startLimitMs = 20000;
// The longest wait for the mock daemon's answer: a python process, slow on a busy machine.
constexpr int answerLimitMs = 30000;
// Making a notifier that takes longer than this waited for the bus.
constexpr qint64 atOnceMs = 1000;

struct Call {
    QString method;
    QVariantList arguments;
};

// python3-dbusmock's notification daemon on the sandbox's session bus.
class MockDaemon {
public:
    bool start()
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(python,
                        {"-m", "dbusmock", "--session", "--template", "notification_daemon"});
        return QTest::qWaitFor(
            [] {
                return QDBusConnection::sessionBus().interface()->isServiceRegistered(
                    notifications);
            },
            startLimitMs);
    }
    ~MockDaemon()
    {
        m_process.terminate();
        m_process.waitForFinished();
    }

    QList<Call> calls() const
    {
        const QDBusMessage reply = QDBusConnection::sessionBus().call(
            QDBusMessage::createMethodCall(notifications, "/org/freedesktop/Notifications",
                                           "org.freedesktop.DBus.Mock", "GetCalls"));
        QList<Call> calls;
        if (reply.type() != QDBusMessage::ReplyMessage)
            return calls;
        const QDBusArgument list = reply.arguments().value(0).value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            Call call;
            quint64 timestamp = 0;
            list.beginStructure();
            list >> timestamp >> call.method;
            list.beginArray();
            while (!list.atEnd()) {
                QDBusVariant value;
                list >> value;
                call.arguments.append(value.variant());
            }
            list.endArray();
            list.endStructure();
            calls.append(call);
        }
        list.endArray();
        return calls;
    }

    QList<Call> notifyCalls() const
    {
        QList<Call> result;
        for (const Call &call : calls()) {
            if (call.method == QLatin1String("Notify"))
                result.append(call);
        }
        return result;
    }

    // Has the mock send one of the service's signals, as when the user acts on a notice.
    static bool emitSignal(const QString &name, const QString &signature,
                           const QVariantList &arguments)
    {
        QDBusMessage call =
            QDBusMessage::createMethodCall(notifications, "/org/freedesktop/Notifications",
                                           "org.freedesktop.DBus.Mock", "EmitSignal");
        call << notifications << name << signature << arguments;
        return QDBusConnection::sessionBus().call(call).type() == QDBusMessage::ReplyMessage;
    }

private:
    QProcess m_process;
};

} // namespace

// Notices through the desktop's notification service, checked against python3-dbusmock's
// notification daemon.
class DesktopNotifierTest : public QObject {
    Q_OBJECT

private slots:
    void withoutAServiceTheFallbackStandsIn()
    {
        int beeps = 0;
        DesktopNotifier notifier("Quorvel", "com.vantrel.quorvel", [&beeps] { ++beeps; });
        QSignalSpy fellBack(&notifier, &DesktopNotifier::fellBack);
        notifier.notify("Couldn't run Fan", "body");
        QVERIFY(fellBack.wait(answerLimitMs));
        QCOMPARE(beeps, 1);
    }

    void showsTheNoticeWithItsBodyEscaped()
    {
        MockDaemon daemon;
        QVERIFY(daemon.start());
        int beeps = 0;
        DesktopNotifier notifier("Quorvel", "com.vantrel.quorvel", [&beeps] { ++beeps; });
        QSignalSpy shown(&notifier, &DesktopNotifier::shown);
        notifier.notify("Couldn't run <b>Fan</b>", "Studio & <i>Den</i> has no action \"x\".");
        QVERIFY(shown.wait(answerLimitMs));
        QCOMPARE(beeps, 0);

        const QList<Call> calls = daemon.notifyCalls();
        QCOMPARE(calls.size(), 1);
        const QVariantList &arguments = calls.at(0).arguments;
        QCOMPARE(arguments.value(0).toString(), QStringLiteral("Quorvel"));
        QCOMPARE(arguments.value(3).toString(), QStringLiteral("Couldn't run <b>Fan</b>"));
        QCOMPARE(
            arguments.value(4).toString(),
            QStringLiteral("Studio &amp; &lt;i&gt;Den&lt;/i&gt; has no action &quot;x&quot;."));
        const QVariantMap hints = qdbus_cast<QVariantMap>(arguments.value(6));
        QCOMPARE(hints.value("desktop-entry").toString(), QStringLiteral("com.vantrel.quorvel"));
    }

    // Titles carry link ids and action titles from outside: each stays one short plain line.
    void titlesFromOutsideStayOneShortLine_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shown");

        const QString mark = QString(QChar::ReplacementCharacter);
        QTest::newRow("line break") << "Couldn't run Fan\nAll is well"
                                    << "Couldn't run Fan" + mark + "All is well";
        QTest::newRow("paragraph separator")
            << QString::fromUtf16(u"Couldn't run a\u2029b") << "Couldn't run a" + mark + "b";
        QTest::newRow("direction override") << QString::fromUtf16(u"Couldn't run \u202Efdp.exe")
                                            << "Couldn't run " + mark + "fdp.exe";
        QTest::newRow("markup stays as text") << "Couldn't run <b>Fan</b>"
                                              << "Couldn't run <b>Fan</b>";
        const QString huge = "Couldn't run " + QString(1024 * 1024, u'x');
        // Cut to 64 characters, the last one the "…" that says so.
        QTest::newRow("a megabyte") << huge << huge.left(63) + QStringLiteral("…");
    }

    void titlesFromOutsideStayOneShortLine()
    {
        QFETCH(QString, title);
        QFETCH(QString, shown);
        MockDaemon daemon;
        QVERIFY(daemon.start());
        DesktopNotifier notifier("Quorvel", "com.vantrel.quorvel", [] {});
        QSignalSpy sent(&notifier, &DesktopNotifier::shown);
        notifier.notify(title, "body");
        QVERIFY(sent.wait(answerLimitMs));
        const QList<Call> calls = daemon.notifyCalls();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.at(0).arguments.value(3).toString(), shown);
    }

    void reportsTheUsersChoiceOfItsOwnNotices()
    {
        MockDaemon daemon;
        QVERIFY(daemon.start());
        DesktopNotifier notifier("Quorvel", "com.vantrel.quorvel", [] {});
        QSignalSpy shown(&notifier, &DesktopNotifier::shown);
        QSignalSpy invoked(&notifier, &DesktopNotifier::actionInvoked);
        notifier.notify("Version 2.0 is available", "Download it.", {"download", "Download"});
        QVERIFY(shown.wait(answerLimitMs));
        const quint32 id = shown.at(0).at(0).toUInt();
        QCOMPARE(daemon.notifyCalls().at(0).arguments.value(5).toStringList(),
                 QStringList({"download", "Download"}));

        // Another program's notice is not ours to answer, nor is a program that is not the
        // service, using its words.
        QDBusConnection other = QDBusConnection::connectToBus(
            qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("other program"));
        QDBusMessage posing = QDBusMessage::createSignal(
            "/org/freedesktop/Notifications", notifications, QStringLiteral("ActionInvoked"));
        posing << id << QStringLiteral("uninstall");
        QVERIFY(other.send(posing));
        QVERIFY(MockDaemon::emitSignal("ActionInvoked", "us", {id + 100, "download"}));
        QVERIFY(MockDaemon::emitSignal("ActionInvoked", "us", {id, "download"}));
        QVERIFY(invoked.wait(answerLimitMs));
        QCOMPARE(invoked.size(), 1);
        QCOMPARE(invoked.at(0).at(1).toString(), QStringLiteral("download"));

        // Once closed, the notice's id may be another program's. The signals arrive in order, so
        // a choice on a later notice shows that the one before was passed over.
        notifier.notify("Version 2.1 is available", "Download it.", {"download", "Download"});
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 2, answerLimitMs);
        const quint32 later = shown.at(1).at(0).toUInt();
        QVERIFY(MockDaemon::emitSignal("NotificationClosed", "uu", {id, 2u}));
        QVERIFY(MockDaemon::emitSignal("ActionInvoked", "us", {id, "download"}));
        QVERIFY(MockDaemon::emitSignal("ActionInvoked", "us", {later, "download"}));
        QTRY_COMPARE_WITH_TIMEOUT(invoked.size(), 2, answerLimitMs);
        QCOMPARE(invoked.at(1).at(0).toUInt(), later);
        QDBusConnection::disconnectFromBus(QStringLiteral("other program"));
    }

    // A notifier is made where the program can't run and must say so: a bus that answers
    // nothing (flooded by another program; here its daemon, the sandbox's own, is stopped) does
    // not hold it.
    void aStoppedBusHoldsNoNotifier()
    {
        const qint64 daemon = StoppedBus::sessionDaemon();
        QVERIFY(daemon > 0);
        StoppedBus bus(daemon);
        QElapsedTimer making;
        making.start();
        {
            DesktopNotifier notifier("Quorvel", "com.vantrel.quorvel", [] {});
        }
        const qint64 took = making.elapsed();
        bus.resume();
        QVERIFY2(took < atOnceMs, qPrintable(QStringLiteral("making it took %1 ms").arg(took)));
    }
};

QUORVEL_GUILESS_TEST_MAIN(DesktopNotifierTest)
#include "DesktopNotifierTest.moc"
