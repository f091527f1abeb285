#include "Platform/Session/HostnamedLookup.h"
#include "TestEntry.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

using namespace std::chrono_literals;
using namespace Quorvel;

namespace {

const QString hostnamedService = QStringLiteral("org.quorvel.test.hostname1");
const QString hostnamedPath = QStringLiteral("/org/freedesktop/hostname1");

// hostnamed on a connection of its own (a call to the caller's own connection would be answered
// without the bus): answers the pretty name, an error, or nothing at all.
class StandInHostnamed : public QDBusVirtualObject {
public:
    enum class Answer { name, error, never };

    StandInHostnamed(Answer answer, QString name) : m_answer(answer), m_name(std::move(name)) {}

    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (message.member() != QLatin1String("Get"))
            return false;
        if (m_answer == Answer::name)
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(m_name))));
        else if (m_answer == Answer::error)
            connection.send(message.createErrorReply(QDBusError::AccessDenied, "Not for you"));
        // Answer::never: the call is taken and left unanswered, as a hung service would.
        return true;
    }

private:
    Answer m_answer;
    QString m_name;
};

} // namespace

class HostnamedLookupTest : public QObject {
    Q_OBJECT

private slots:
    void answersLaterWithTheNameOrNothing_data();
    void answersLaterWithTheNameOrNothing();
    void callerGoneGetsNoAnswer();
};

void HostnamedLookupTest::answersLaterWithTheNameOrNothing_data()
{
    QTest::addColumn<bool>("serviceThere");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("expected");
    const int name = int(StandInHostnamed::Answer::name);
    QTest::newRow("name") << true << name << QStringLiteral("Studio") << "Studio";
    QTest::newRow("padded name") << true << name << QStringLiteral(" Studio \n") << "Studio";
    QTest::newRow("no name set") << true << name << QString() << QString();
    QTest::newRow("error") << true << int(StandInHostnamed::Answer::error) << QString()
                           << QString();
    QTest::newRow("hangs") << true << int(StandInHostnamed::Answer::never) << QString()
                           << QString();
    QTest::newRow("not running") << false << name << QString() << QString();
}

// However the service answers, the caller's event loop goes on meanwhile and the answer comes
// once; a service that hangs ends in the time-out with no name, as one that is not there.
void HostnamedLookupTest::answersLaterWithTheNameOrNothing()
{
    QFETCH(bool, serviceThere);
    QFETCH(int, answer);
    QFETCH(QString, given);
    QFETCH(QString, expected);
    QDBusConnection serviceBus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("hostnamed"));
    QVERIFY(serviceBus.isConnected());
    StandInHostnamed hostnamed(StandInHostnamed::Answer(answer), given);
    if (serviceThere) {
        QVERIFY(serviceBus.registerVirtualObject(hostnamedPath, &hostnamed));
        QVERIFY(serviceBus.registerService(hostnamedService));
    }

    const bool hangs = serviceThere && answer == int(StandInHostnamed::Answer::never);
    // A hung service is waited out; meanwhile the loop must go round many times.
    HostnamedLookup lookup(QDBusConnection::sessionBus(), hostnamedService, hangs ? 3000ms : 300ms);
    QObject context;
    std::optional<QString> result;
    int answers = 0;
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
    ticker.start(10ms);
    lookup.prettyName(&context, [&](const QString &name) {
        ++answers;
        result = name;
    });
    QCOMPARE(answers, 0);
    if (hangs) {
        QTRY_VERIFY(ticks > 2);
        QVERIFY(!result.has_value());
    }
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 10000);
    QCOMPARE(*result, expected);
    QCOMPARE(answers, 1);

    serviceBus.unregisterService(hostnamedService);
    serviceBus.unregisterObject(hostnamedPath);
    QDBusConnection::disconnectFromBus(QStringLiteral("hostnamed"));
}

void HostnamedLookupTest::callerGoneGetsNoAnswer()
{
    QDBusConnection serviceBus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("hostnamed"));
    StandInHostnamed hostnamed(StandInHostnamed::Answer::name, QStringLiteral("Studio"));
    QVERIFY(serviceBus.registerVirtualObject(hostnamedPath, &hostnamed));
    QVERIFY(serviceBus.registerService(hostnamedService));

    HostnamedLookup lookup(QDBusConnection::sessionBus(), hostnamedService, 300ms);
    int answers = 0;
    auto context = std::make_unique<QObject>();
    lookup.prettyName(context.get(), [&answers](const QString &) { ++answers; });
    context.reset();
    // A second caller's answer shows the first one's would have come by now.
    QObject later;
    bool laterAnswered = false;
    lookup.prettyName(&later, [&laterAnswered](const QString &) { laterAnswered = true; });
    QTRY_VERIFY(laterAnswered);
    QCOMPARE(answers, 0);

    serviceBus.unregisterService(hostnamedService);
    serviceBus.unregisterObject(hostnamedPath);
    QDBusConnection::disconnectFromBus(QStringLiteral("hostnamed"));
}

QUORVEL_GUILESS_TEST_MAIN(HostnamedLookupTest)
#include "HostnamedLookupTest.moc"
