/*
 * Points DBUS_SYSTEM_BUS_ADDRESS at a socket path in an empty temporary folder, where no bus
 * listens, so LogindInhibitor cannot connect. The test checks that turning on then logs a warning
 * and fills problem(), never becomes active, asks again when repeated, and can still be turned
 * off.
 */
#include "QuorvelHostKit/Service/SleepPreventer.h"
#include "TestEntry.h"

#include "Platform/Power/LogindInhibitor.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Quorvel;

// No system bus at all, as on a machine without logind: keeping awake fails quietly.
class SleepPreventerWithoutLogindTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        // Set in initTestCase, before any LogindInhibitor tries to connect to the system bus.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS",
                QByteArray("unix:path=") + m_folder.filePath("no-bus").toUtf8());
    }

    void onHoldsNothingAndCanBeRepeated()
    {
        std::vector<std::unique_ptr<IdleInhibitor>> inhibitors;
        inhibitors.push_back(std::make_unique<LogindInhibitor>());
        SleepPreventer preventer(std::move(inhibitors));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("Keep awake is on, but no lock is held: logind: "
                                                "no system bus"));
        preventer.setActive(true);
        // The refusal arrives after the call returns, so QTRY waits for the problem text to
        // appear.
        QTRY_VERIFY(!preventer.problem().isEmpty());
        QVERIFY(!preventer.isActive());
        preventer.setActive(true);
        // Turning on again starts a new round of asking straight away, even though the last round
        // failed.
        QVERIFY(preventer.isAsking());
        QTRY_VERIFY(!preventer.isAsking());
        QVERIFY(!preventer.isActive());
        preventer.setActive(false);
        QVERIFY(!preventer.isActive());
    }

private:
    QTemporaryDir m_folder;
};

QUORVEL_GUILESS_TEST_MAIN(SleepPreventerWithoutLogindTest)
#include "SleepPreventerWithoutLogindTest.moc"
