#include "Platform/Session/BusConnectionLimits.h"
#include "Platform/Session/SessionBusPresence.h"
#include "StoppedBus.h"
#include "TestEntry.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <dbus/dbus.h>

#include <atomic>
#include <limits>
#include <semaphore>

using namespace Quorvel;

namespace BusLimitsTest {

constexpr qint64 mebibyte = 1024 * 1024;
const QString objectPath = QStringLiteral("/com/vantrel/quorvel/Test");
const QString interfaceName = QStringLiteral("com.vantrel.quorvel.Test");

// What the sandbox's daemon holds for a connection that it has not read yet.
qint64 heldByTheDaemonFor(const QDBusConnection &connection)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus.Debug.Stats"), QStringLiteral("GetConnectionStats"));
    call << connection.baseService();
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return -1;
    const QVariantMap stats = qdbus_cast<QVariantMap>(reply.arguments().at(0));
    return stats.value(QStringLiteral("OutgoingBytes"), -1).toLongLong();
}

} // namespace BusLimitsTest

using namespace BusLimitsTest;

// Takes calls on a thread of its own.
class BusLimitsReceiver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.vantrel.quorvel.Test")

public:
    std::atomic<int> taken{0};

public slots:
    Q_NOREPLY void Take(const QString &text) { taken += text.isEmpty() ? 0 : 1; }
};

// The limits on what a bus connection holds, on the sandbox's own bus.
class BusConnectionLimitsTest : public QObject {
    Q_OBJECT

private slots:
    // A burst of calls larger than the connection library lets wait while the loop is held
    // (here a thread's, held on purpose; in the program its loop behind under load): once the
    // loop runs again, every call arrives. Without readWhateverWaits the library stops reading
    // at its limit and, told to read again from the loop's thread, never does: two calls of the
    // burst arrive and the connection reads nothing more. The library's limit (63 MiB as it
    // comes) is lowered here to reach it with little.
    void aBurstPastTheLibrarysLimitStillArrives()
    {
        constexpr int calls = 24;
        QDBusConnection receiving =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("receiving"));
        QDBusConnection sending =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("sending"));
        QVERIFY(receiving.isConnected() && sending.isConnected());
        dbus_connection_set_max_received_size(
            static_cast<DBusConnection *>(receiving.internalPointer()), long(2 * mebibyte));
        QVERIFY(BusConnectionLimits::readWhateverWaits(receiving));

        QThread thread;
        auto *receiver = new BusLimitsReceiver;
        receiver->moveToThread(&thread);
        thread.start();
        std::binary_semaphore letGo(0);
        QMetaObject::invokeMethod(
            receiver, [&letGo] { letGo.acquire(); }, Qt::QueuedConnection);
        bool held = true;
        const auto end = qScopeGuard([&] {
            if (held)
                letGo.release();
            receiving.unregisterObject(objectPath);
            thread.quit();
            thread.wait();
            delete receiver;
            QDBusConnection::disconnectFromBus(QStringLiteral("sending"));
            QDBusConnection::disconnectFromBus(QStringLiteral("receiving"));
        });
        QVERIFY(receiving.registerObject(objectPath, receiver, QDBusConnection::ExportAllSlots));

        for (int call = 0; call < calls; ++call) {
            QDBusMessage message = QDBusMessage::createMethodCall(
                receiving.baseService(), objectPath, interfaceName, QStringLiteral("Take"));
            message << QString(int(mebibyte), u'x');
            QVERIFY(sending.send(message));
        }
        // The whole burst is read while the loop is held.
        QTRY_VERIFY_WITH_TIMEOUT(BusConnectionLimits::unsentBytes(sending) == 0 &&
                                     heldByTheDaemonFor(receiving) == 0,
                                 30000);
        letGo.release();
        held = false;
        QTRY_COMPARE_WITH_TIMEOUT(receiver->taken.load(), calls, 30000);
    }

    // What a connection has sent that the daemon hasn't taken: here while the daemon is stopped,
    // then once it runs again.
    void unsentBytesAreWhatTheDaemonHasNotTaken()
    {
        QDBusConnection bus =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("sender"));
        QVERIFY(bus.isConnected());
        QCOMPARE(BusConnectionLimits::unsentBytes(bus), qint64(0));
        const qint64 daemon = StoppedBus::sessionDaemon();
        QVERIFY(daemon > 0);
        {
            StoppedBus stopped(daemon);
            QDBusMessage signal =
                QDBusMessage::createSignal(objectPath, interfaceName, QStringLiteral("Told"));
            signal << QString(int(4 * mebibyte), u'x');
            QVERIFY(bus.send(signal));
            QTRY_VERIFY_WITH_TIMEOUT(BusConnectionLimits::unsentBytes(bus) > 2 * mebibyte, 4000);
        }
        QTRY_COMPARE_WITH_TIMEOUT(BusConnectionLimits::unsentBytes(bus), qint64(0), 30000);
        QDBusConnection::disconnectFromBus(QStringLiteral("sender"));
    }

    // The program's presence on the bus is what takes every other program's calls.
    void theProgramsConnectionReadsWhateverWaits()
    {
        QTemporaryDir home;
        SessionBusPresence::Options options;
        options.bus =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("program"));
        options.busName = QStringLiteral("com.vantrel.quorvel.BusLimitsTest");
        options.homeFolder = home.path();
        {
            SessionBusPresence presence(options);
            QCOMPARE(dbus_connection_get_max_received_size(
                         static_cast<DBusConnection *>(options.bus.internalPointer())),
                     std::numeric_limits<long>::max());
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("program"));
    }

    void aConnectionNotMadeHasNoLimits()
    {
        const QDBusConnection none(QStringLiteral("never made"));
        QVERIFY(!BusConnectionLimits::readWhateverWaits(none));
        QCOMPARE(BusConnectionLimits::unsentBytes(none), qint64(0));
    }
};

QUORVEL_GUILESS_TEST_MAIN(BusConnectionLimitsTest)
#include "BusConnectionLimitsTest.moc"
