#include "QuorvelOutside/ActionsBusService.h"
#include "TestEntry.h"

#include "OutsideTestSupport.h"

#include "QuorvelCore/Link/DeviceText.h"
#include "QuorvelCore/Model/CanonicalText.h"
#include "QuorvelOutside/BusText.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QElapsedTimer>
#include <QMap>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QXmlStreamReader>

#include <algorithm>

using namespace Quorvel;
using namespace Quorvel::OutsideTest;

namespace {

// The service on the sandbox's session bus under the application's name.
struct Published {
    explicit Published(ActionRunner *runner,
                       ActionsBusService::UnsentBytes unsent = BusConnectionLimits::unsentBytes)
        : service(runner, nullptr, std::move(unsent))
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        registered = bus.registerService(serviceName) && service.registerOn(bus);
    }
    ~Published()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterObject(ActionsBusService::objectPath);
        bus.unregisterService(serviceName);
    }
    ActionsBusService service;
    bool registered = false;
};

// As a script gives it: the reply may take the connection wait and the host's 90 s.
constexpr int callTimeoutMs = 110 * 1000;

// The interface as the bus describes it to a caller on another connection: each member ("method
// Run", "signal ActionsChanged") with its arguments ("in s id"), and "annotation NAME" for any
// annotation, which means nothing to a script.
QMap<QString, QStringList> introspectedMembers()
{
    QDBusConnection caller =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("introspect"));
    // The event loop runs meanwhile: this process answers the call.
    const QDBusMessage reply = caller.call(
        QDBusMessage::createMethodCall(serviceName, ActionsBusService::objectPath,
                                       QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                       QStringLiteral("Introspect")),
        QDBus::BlockWithGui);
    QDBusConnection::disconnectFromBus(QStringLiteral("introspect"));
    QMap<QString, QStringList> members;
    QXmlStreamReader xml(reply.arguments().value(0).toString());
    bool inInterface = false;
    QString member;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == QLatin1String("interface"))
            inInterface = false;
        if (!xml.isStartElement())
            continue;
        const QString tag = xml.name().toString();
        const QXmlStreamAttributes attributes = xml.attributes();
        if (tag == QLatin1String("interface")) {
            inInterface = attributes.value("name") == ActionsBusService::interfaceName;
        } else if (inInterface &&
                   (tag == QLatin1String("method") || tag == QLatin1String("signal"))) {
            member = tag + u' ' + attributes.value("name").toString();
            members[member];
        } else if (inInterface && tag == QLatin1String("arg")) {
            const QString direction = attributes.hasAttribute("direction")
                                          ? attributes.value("direction").toString()
                                          : QStringLiteral("in");
            members[member] << direction + u' ' + attributes.value("type").toString() + u' ' +
                                   attributes.value("name").toString();
        } else if (inInterface && tag == QLatin1String("annotation")) {
            members[member] << QStringLiteral("annotation ") + attributes.value("name").toString();
        }
    }
    return members;
}

// Calls the service from another connection, as a program that sends what gdbus can't (a
// megabyte in one argument) does, and waits for the answer while this process answers it.
QDBusMessage callFromAnotherProgram(const QString &method, const QVariantList &arguments)
{
    const QString name = QStringLiteral("another-program");
    QDBusMessage reply;
    {
        QDBusConnection caller = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
        QDBusMessage message = QDBusMessage::createMethodCall(
            serviceName, ActionsBusService::objectPath, ActionsBusService::interfaceName, method);
        message.setArguments(arguments);
        const QDBusPendingCall call = caller.asyncCall(message, callTimeoutMs);
        static_cast<void>(QTest::qWaitFor([&call] { return call.isFinished(); }, answerLimitMs));
        reply = call.reply();
    }
    QDBusConnection::disconnectFromBus(name);
    return reply;
}

// The ids of the actions a list answered; none when the answer was no list.
QStringList listedIDs(const QDBusMessage &reply)
{
    QStringList ids;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return ids;
    const auto entities =
        qdbus_cast<QList<ActionEntity>>(reply.arguments().at(0).value<QDBusArgument>());
    for (const ActionEntity &entity : entities)
        ids.append(entity.id);
    return ids;
}

QString unreachableText(const QString &host)
{
    return QStringLiteral("Couldn't reach ") + host +
           QStringLiteral(". It may be asleep or turned off, or on a different network from this "
                          "device.");
}

} // namespace

// The actions for scripts over the session bus, called with gdbus against a real client model
// linked to a host on loopback.
class ActionsBusServiceTest : public QObject {
    Q_OBJECT

private slots:
    void init() { openClientSettings()->clear(); }

    void runsAndRefuses_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("connect");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("errorName");
        QTest::addColumn<QString>("errorText");
        QTest::addColumn<int>("triggers");

        const QString prefix = QStringLiteral("com.vantrel.quorvel.Error.");
        const QString longestID(DeviceText::maxIdLength, u'x');
        QTest::newRow("a button runs") << "Run"
                                       << "lamp" << true << "('Done: Desk Lamp.',)"
                                       << ""
                                       << "" << 1;
        QTest::newRow("a switch turns off") << "TurnOff"
                                            << "fan" << true << "('Fan is off.',)"
                                            << ""
                                            << "" << 1;
        // The host reported no state for it, so the flip turns it on.
        QTest::newRow("a switch flips on") << "Run"
                                           << "fan" << true << "('Fan is on.',)"
                                           << ""
                                           << "" << 1;
        QTest::newRow("a button turned on")
            << "TurnOn"
            << "lamp" << true << "" << prefix + "WrongKind"
            << "Desk Lamp is a button, so it can't be turned on or off: use Run." << 0;
        QTest::newRow("a button turned off")
            << "TurnOff"
            << "lamp" << true << "" << prefix + "WrongKind"
            << "Desk Lamp is a button, so it can't be turned on or off: use Run." << 0;
        QTest::newRow("a readout run")
            << "Run"
            << "temp" << true << "" << prefix + "WrongKind"
            << "Temperature is a readout, so there's nothing to run." << 0;
        QTest::newRow("an unknown action") << "Run"
                                           << "nope" << true << "" << prefix + "NoSuchAction"
                                           << "HOST has no action nope any more." << 0;
        QTest::newRow("the longest id the host takes")
            << "Run" << longestID << true << "" << prefix + "NoSuchAction"
            << "HOST has no action " + longestID + " any more." << 0;
        QTest::newRow("host unreachable") << "Run"
                                          << "lamp" << false << "" << prefix + "NotConnected"
                                          << unreachableText("your Quorvel host") << 0;
    }

    void runsAndRefuses()
    {
        QFETCH(QString, method);
        QFETCH(QString, id);
        QFETCH(bool, connect);
        QFETCH(QString, output);
        QFETCH(QString, errorName);
        QFETCH(QString, errorText);
        QFETCH(int, triggers);

        Session session(shortConnectionWait);
        if (connect)
            QVERIFY(session.connect());
        Published published(&session.runner);
        QVERIFY(published.registered);

        const CallResult result = gdbusCall(method, {id});
        QCOMPARE(result.output, output);
        QCOMPARE(result.errorName, errorName);
        QCOMPARE(result.errorText, QString(errorText).replace("HOST", session.host.info.hostName));
        QCOMPARE(session.triggerCount(), triggers);
    }

    // No action can have such an id, so nothing waits for the host, nor starts looking for one.
    void idsNoActionHasAreRefusedAtOnce_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("errorText");

        const QString empty = QStringLiteral("No action was named: the id is empty.");
        const QString tooLong =
            QStringLiteral("No action has an id that long: ids have at most 128 characters.");
        const QString overlong(DeviceText::maxIdLength + 1, u'x');
        QTest::newRow("run, empty") << "Run" << QString() << empty;
        QTest::newRow("turn on, empty") << "TurnOn" << QString() << empty;
        QTest::newRow("is on, empty") << "IsOn" << QString() << empty;
        QTest::newRow("value, empty") << "GetValue" << QString() << empty;
        QTest::newRow("run, too long") << "Run" << overlong << tooLong;
        QTest::newRow("turn off, too long") << "TurnOff" << overlong << tooLong;
        QTest::newRow("is on, too long") << "IsOn" << overlong << tooLong;
    }

    void idsNoActionHasAreRefusedAtOnce()
    {
        QFETCH(QString, method);
        QFETCH(QString, id);
        QFETCH(QString, errorText);

        Session session;
        Published published(&session.runner);
        QElapsedTimer elapsed;
        elapsed.start();
        const CallResult result = gdbusCall(method, {id});
        QCOMPARE(result.errorName, QStringLiteral("com.vantrel.quorvel.Error.NoSuchAction"));
        QCOMPARE(result.errorText, errorText);
        QVERIFY2(elapsed.elapsed() < ActionRunner::defaultConnectionWait.count() / 2,
                 "the call waited for a host");
        QVERIFY(!session.model.finder().isBrowsing());
    }

    // A host that is found but whose code this computer doesn't have is named as the cause, at
    // once: waiting for a link that needs the user's code would only end in a guess that the host
    // is asleep.
    void aHostWithoutItsCodeIsNamedAtOnce()
    {
        Session session;
        QVERIFY(session.host.start());
        session.model.connectTo(session.host.listing());
        QTRY_VERIFY_WITH_TIMEOUT(session.model.session().status().kind() ==
                                     ClientModel::ConnectionStatus::Kind::needsPairing,
                                 answerLimitMs);
        Published published(&session.runner);
        QVERIFY(published.registered);

        QElapsedTimer elapsed;
        elapsed.start();
        const CallResult result = gdbusCall(QStringLiteral("Run"), {QStringLiteral("lamp")});
        QCOMPARE(result.errorName, QStringLiteral("com.vantrel.quorvel.Error.NotConnected"));
        QCOMPARE(result.errorText, session.host.listing().name +
                                       QStringLiteral(" isn't paired with this computer. Enter "
                                                      "its pairing code in Quorvel."));
        QVERIFY2(elapsed.elapsed() < ActionRunner::defaultConnectionWait.count() / 2,
                 "the call waited for the host");
    }

    // The call that starts Quorvel comes before the model knows the host needs its code: it
    // waits for the host, and hears that it isn't paired as soon as the model learns it, not
    // when its wait for the host is over.
    void aCallWaitingForTheHostHearsAtOnceThatItIsNotPaired()
    {
        Session session;
        QVERIFY(session.host.start());
        Published published(&session.runner);
        QVERIFY(published.registered);
        QDBusConnection caller =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("caller"));
        QDBusMessage message =
            QDBusMessage::createMethodCall(serviceName, ActionsBusService::objectPath,
                                           ActionsBusService::interfaceName, QStringLiteral("Run"));
        message << QStringLiteral("lamp");
        QElapsedTimer elapsed;
        elapsed.start();
        const QDBusPendingCall call = caller.asyncCall(message, callTimeoutMs);
        QTRY_COMPARE(published.service.waitingCalls(), 1);

        session.model.connectTo(session.host.listing());
        QTRY_VERIFY_WITH_TIMEOUT(call.isFinished(), answerLimitMs);
        QCOMPARE(call.error().name(), QStringLiteral("com.vantrel.quorvel.Error.NotConnected"));
        QCOMPARE(call.error().message(),
                 session.host.listing().name +
                     QStringLiteral(" isn't paired with this computer. Enter its pairing code in "
                                    "Quorvel."));
        QVERIFY2(elapsed.elapsed() < ActionRunner::defaultConnectionWait.count() / 2,
                 "the call waited for the host");
        QDBusConnection::disconnectFromBus(QStringLiteral("caller"));
    }

    // Calls that wait for the host are capped: past the cap a call is refused at once, and once
    // the waiting ones are answered calls are taken again.
    void waitingCallsAreCapped()
    {
        Session session;
        Published published(&session.runner);
        QDBusConnection caller =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("caller"));
        const auto call = [&caller](const QString &method) {
            QDBusMessage message =
                QDBusMessage::createMethodCall(serviceName, ActionsBusService::objectPath,
                                               ActionsBusService::interfaceName, method);
            message << QStringLiteral("lamp");
            return caller.asyncCall(message, callTimeoutMs);
        };

        QList<QDBusPendingCall> waiting;
        for (int i = 0; i < ActionsBusService::maxWaitingCalls; ++i)
            waiting.append(call(i % 2 ? QStringLiteral("Run") : QStringLiteral("IsOn")));
        QTRY_COMPARE(published.service.waitingCalls(), ActionsBusService::maxWaitingCalls);

        // Waiting for it would block the event loop that answers it.
        const QDBusPendingCall refused = call(QStringLiteral("GetValue"));
        QTRY_VERIFY(refused.isFinished());
        QCOMPARE(refused.error().type(), QDBusError::LimitsExceeded);
        QVERIFY(refused.error().message().startsWith("Too many calls are waiting for the host"));
        for (const QDBusPendingCall &pending : std::as_const(waiting))
            QVERIFY(!pending.isFinished());

        QVERIFY(session.connect());
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(waiting.cbegin(), waiting.cend(),
                                             [](const QDBusPendingCall &pending) {
                                                 return pending.isFinished() && !pending.isError();
                                             }),
                                 answerLimitMs);
        QTRY_COMPARE(published.service.waitingCalls(), 0);
        QCOMPARE(session.triggerCount(), ActionsBusService::maxWaitingCalls / 2);
        QCOMPARE(gdbusCall("GetValue", {"lamp"}).output, "('', 'Desk Lamp: no value yet')");
        QDBusConnection::disconnectFromBus(QStringLiteral("caller"));
    }

    // What a script's tools show of the interface: every argument named, every type D-Bus's own,
    // and no member that the object does not have.
    void describesItselfInDBusTerms_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("arguments");

        QTest::newRow("Run") << "method Run"
                             << "in s id, out s text";
        QTest::newRow("TurnOn") << "method TurnOn"
                                << "in s id, out s text";
        QTest::newRow("TurnOff") << "method TurnOff"
                                 << "in s id, out s text";
        QTest::newRow("IsOn") << "method IsOn"
                              << "in s id, out b state";
        QTest::newRow("GetValue") << "method GetValue"
                                  << "in s id, out s value, out s dialog";
        QTest::newRow("ListActions") << "method ListActions"
                                     << "out a(ssss) actions";
        QTest::newRow("ActionsByIds") << "method ActionsByIds"
                                      << "in as ids, out a(ssss) actions";
        QTest::newRow("SearchActions") << "method SearchActions"
                                       << "in s text, out a(ssss) actions";
        QTest::newRow("ActionsChanged") << "signal ActionsChanged"
                                        << "";
    }

    void describesItselfInDBusTerms()
    {
        QFETCH(QString, member);
        QFETCH(QString, arguments);

        Session session;
        Published published(&session.runner);
        const QMap<QString, QStringList> described = introspectedMembers();
        QVERIFY2(described.contains(member), qPrintable(described.keys().join(", ")));
        QCOMPARE(described.value(member).join(", "), arguments);
    }

    void describesEveryMemberItHas()
    {
        Session session;
        Published published(&session.runner);
        QStringList exported;
        const QMetaObject &meta = ActionsBusService::staticMetaObject;
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
            const QMetaMethod method = meta.method(i);
            if (method.methodType() == QMetaMethod::Signal)
                exported << QStringLiteral("signal ") + QString::fromLatin1(method.name());
            else if (method.methodType() == QMetaMethod::Slot &&
                     method.access() == QMetaMethod::Public)
                exported << QStringLiteral("method ") + QString::fromLatin1(method.name());
        }
        exported.sort();
        QCOMPARE(introspectedMembers().keys(), exported);
    }

    // Each member that takes a text is limited in one table: one added later without its row
    // would read whatever a program sends.
    void everyMemberTakingTextsIsLimited()
    {
        QStringList limited;
        for (const CallArgumentLimits::Limit &limit : ActionsBusService::argumentLimits().limits())
            limited << limit.member;
        const QMetaObject &meta = ActionsBusService::staticMetaObject;
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
            const QMetaMethod method = meta.method(i);
            if (method.methodType() != QMetaMethod::Slot || method.access() != QMetaMethod::Public)
                continue;
            const QList<QByteArray> types = method.parameterTypes();
            const bool takesTexts = types.contains("QString") || types.contains("QStringList");
            QCOMPARE(limited.contains(QString::fromLatin1(method.name())), takesTexts);
        }
    }

    void callsBeyondTheirLimitsAreAnsweredBeforeWork_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariantList>("arguments");
        // The error's name and text, or the ids listed when there is none.
        QTest::addColumn<QString>("errorName");
        QTest::addColumn<QString>("answer");

        const QString writtenOutNul = QStringLiteral("<U+0000>");
        const QString tooLong =
            QStringLiteral("No action has an id that long: ids have at most 128 characters.");
        // A megabyte of characters written out: putting each back one by one took hours.
        QTest::newRow("a megabyte of written-out characters")
            << "Run" << QVariantList{writtenOutNul.repeated(128 * 1024)}
            << "com.vantrel.quorvel.Error.NoSuchAction" << tooLong;
        QTest::newRow("one written-out character more than an id holds")
            << "IsOn" << QVariantList{writtenOutNul.repeated(DeviceText::maxIdLength + 1)}
            << "com.vantrel.quorvel.Error.NoSuchAction" << tooLong;
        QTest::newRow("the longest id, written out")
            << "GetValue" << QVariantList{writtenOutNul.repeated(DeviceText::maxIdLength)}
            << "com.vantrel.quorvel.Error.NoSuchAction"
            << "HOST has no action " + writtenOutNul.repeated(DeviceText::maxIdLength) +
                   " any more.";
        QTest::newRow("more ids than a call takes")
            << "ActionsByIds"
            << QVariantList{QStringList(ActionsBusService::maxIdsPerCall + 1, "lamp")}
            << "org.freedesktop.DBus.Error.LimitsExceeded"
            << "ActionsByIds takes at most 256 ids at a time.";
        QTest::newRow("as many ids as a call takes")
            << "ActionsByIds"
            << QVariantList{QStringList(ActionsBusService::maxIdsPerCall - 1, "temp") << "lamp"}
            << ""
            << "lamp temp";
        const QString noSuchAction = QStringLiteral("com.vantrel.quorvel.Error.NoSuchAction");
        const QString exceeded = QStringLiteral("org.freedesktop.DBus.Error.LimitsExceeded");
        const QString beyondAnyID(BusText::longestSentID + 1, u'x');
        const QString longestSentID(BusText::longestSentID, u'x');
        QTest::newRow("an id beyond any written out")
            << "TurnOn" << QVariantList{beyondAnyID} << noSuchAction << tooLong;
        QTest::newRow("an id as long as any written out")
            << "TurnOff" << QVariantList{longestSentID} << noSuchAction << tooLong;
        QTest::newRow("a megabyte among ids")
            << "ActionsByIds" << QVariantList{QStringList{QString(1024 * 1024, u'x'), "fan"}}
            << noSuchAction << tooLong;
        QTest::newRow("one id beyond any written out")
            << "ActionsByIds" << QVariantList{QStringList{"lamp", beyondAnyID}} << noSuchAction
            << tooLong;
        QTest::newRow("the most ids, each as long as any written out")
            << "ActionsByIds"
            << QVariantList{QStringList(ActionsBusService::maxIdsPerCall - 1, longestSentID)
                            << "lamp"}
            << ""
            << "lamp";
        QTest::newRow("ids of hidden characters")
            << "ActionsByIds" << QVariantList{QStringList{u"\u200B\u202Elamp"_qs, u"\uFEFF"_qs}}
            << ""
            << "";
        QTest::newRow("a search beyond any title")
            << "SearchActions" << QVariantList{QString(ActionsBusService::longestSearch + 1, u'a')}
            << exceeded << "No title is that long: a search holds at most 1398096 characters.";
        QTest::newRow("a search as long as a title can be")
            << "SearchActions" << QVariantList{QString(ActionsBusService::longestSearch, u'a')}
            << ""
            << "";
        QTest::newRow("a search for a megabyte")
            << "SearchActions" << QVariantList{QString(1024 * 1024, u'a')} << ""
            << "";
        QTest::newRow("a search of hidden characters")
            << "SearchActions" << QVariantList{u"\u200B\u202E"_qs} << ""
            << "";
    }

    // What a call carries is bounded before anything is done with it: an id no action can have
    // is told by its length, a list of too many ids or with such an id is refused whole, a search
    // for a text longer than any title can be is refused, one longer than every title finds
    // nothing without searching.
    void callsBeyondTheirLimitsAreAnsweredBeforeWork()
    {
        QFETCH(QString, method);
        QFETCH(QVariantList, arguments);
        QFETCH(QString, errorName);
        QFETCH(QString, answer);

        Session session;
        QVERIFY(session.connect());
        Published published(&session.runner);
        const QDBusMessage reply = callFromAnotherProgram(method, arguments);
        if (errorName.isEmpty()) {
            QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
            QCOMPARE(listedIDs(reply).join(u' '), answer);
        } else {
            QCOMPARE(reply.errorName(), errorName);
            QCOMPARE(reply.errorMessage(),
                     QString(answer).replace("HOST", session.host.info.hostName));
        }
        QCOMPARE(session.triggerCount(), 0);
    }

    // While the bus has yet to take more than a few lists of this program's answers (its daemon,
    // or the callers, behind a flood of calls), every call is answered at once with a short
    // refusal instead of an answer that would wait here; once the bus has caught up, calls are
    // answered again.
    void callsAreRefusedWhileTheBusIsBehind()
    {
        Session session;
        QVERIFY(session.connect());
        qint64 unsent = ActionsBusService::mostUnsentBytes + 1;
        Published published(&session.runner, [&unsent](const QDBusConnection &connection) {
            return connection.isConnected() ? unsent : -1;
        });
        QVERIFY(published.registered);

        const QList<std::pair<QString, QVariantList>> calls{{"ListActions", {}},
                                                            {"ActionsByIds", {QStringList{"lamp"}}},
                                                            {"SearchActions", {"lamp"}},
                                                            {"Run", {"lamp"}},
                                                            {"GetValue", {"temp"}}};
        for (const auto &[method, arguments] : calls) {
            const QDBusMessage reply = callFromAnotherProgram(method, arguments);
            QCOMPARE(reply.errorName(), "org.freedesktop.DBus.Error.LimitsExceeded");
            QCOMPARE(reply.errorMessage(),
                     "The session bus is behind with Quorvel's answers: try again in a moment.");
        }
        QCOMPARE(session.triggerCount(), 0);

        unsent = ActionsBusService::mostUnsentBytes;
        QCOMPARE(listedIDs(callFromAnotherProgram("ListActions", {})).join(u' '), "lamp fan temp");
        QCOMPARE(callFromAnotherProgram("Run", {"lamp"}).type(), QDBusMessage::ReplyMessage);
        QTRY_COMPARE(session.triggerCount(), 1);
    }

    void searchFindsTitlesInAnyLetterCase_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("found");
        QTest::newRow("letter case") << "Desk Lamp"
                                     << "dESK l" << true;
        QTest::newRow("words in another order") << "Desk Lamp"
                                                << "Lamp Desk" << false;
        QTest::newRow("accented capitals")
            << u"\u00C4rger \u00DCber"_qs << u"\u00E4rger \u00FC"_qs << true;
        QTest::newRow("outside the basic plane") << u"\U00010400bc"_qs << u"\U00010428B"_qs << true;
        QTest::newRow("an empty text") << "Desk Lamp" << QString() << true;
        // Qt's own search takes seconds for these: each place is compared almost to the end.
        const QString repeated(64 * 1024, u'a');
        QTest::newRow("a repeating title, not in it")
            << repeated << u'b' + QString(4095, u'A') << false;
        QTest::newRow("a repeating title, in it") << repeated << QString(4096, u'A') << true;
    }

    // The titles are searched as listed, in any letter case, with a search whose time grows with
    // the title and the text, whatever they hold.
    void searchFindsTitlesInAnyLetterCase()
    {
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(bool, found);
        Session session;
        Deck deck = numberedDeck(2);
        deck.controls[1].title = title;
        session.host.setDeckQuietly(deck);
        QVERIFY(session.connect());
        Published published(&session.runner);
        const QStringList listed = listedIDs(callFromAnotherProgram("SearchActions", {text}));
        QCOMPARE(listed.contains("c1"), found);
        QCOMPARE(listed.contains("c0"), text.isEmpty());
    }

    // A call looks its ids up in a table made once per deck, and lists the deck as made then:
    // it normalises its own ids, not every id of the deck. Counted, not timed.
    void aCallOnALargeDeckCostsItsOwnIds()
    {
        constexpr int actions = 500;
        constexpr int calls = 10;
        Session session;
        Deck deck = numberedDeck(actions);
        session.host.setDeckQuietly(deck);
        QVERIFY(session.connect());
        Published published(&session.runner);
        const QString last = QStringLiteral("c%1").arg(actions - 1);
        // The tables are made by the first calls.
        QCOMPARE(listedIDs(callFromAnotherProgram("ActionsByIds", {QStringList{last}})),
                 QStringList{last});
        QCOMPARE(callFromAnotherProgram("GetValue", {last}).type(), QDBusMessage::ReplyMessage);

        const quint64 before = canonicalTextsMade();
        for (int i = 0; i < calls; ++i) {
            QCOMPARE(listedIDs(callFromAnotherProgram("ActionsByIds", {QStringList{last}})),
                     QStringList{last});
            QCOMPARE(listedIDs(callFromAnotherProgram("ListActions", {})).size(), actions);
            QCOMPARE(callFromAnotherProgram("GetValue", {last}).type(), QDBusMessage::ReplyMessage);
        }
        const quint64 made = canonicalTextsMade() - before;
        QVERIFY2(made <= quint64(4 * calls), qPrintable(QString::number(made)));

        // A new deck is listed as it is.
        deck.controls.pop_back();
        session.host.setDeckQuietly(deck);
        session.host.broadcast(Message(deck));
        QTRY_COMPARE(session.model.session().deck()->controls.size(), size_t(actions - 1));
        QCOMPARE(listedIDs(callFromAnotherProgram("ListActions", {})).size(), actions - 1);
        QCOMPARE(callFromAnotherProgram("IsOn", {last}).errorName(),
                 QStringLiteral("com.vantrel.quorvel.Error.NoSuchAction"));
    }

    void flipsFromTheStateTheHostReportedFirst()
    {
        Session session;
        session.host.holdStates = true;
        session.host.states = {stateOf("fan", true)};
        QVERIFY(session.startHost());
        session.model.connectTo(session.host.listing());
        QTRY_VERIFY(session.model.session().isConnected() && session.model.session().deck());

        Answer<ActionRunner::Ran> ran;
        session.runner.runAction("fan", std::nullopt, ran.context(), ran.handler());
        session.host.broadcast(Message(Message::StateUpdate{session.host.states}));
        QCOMPARE(ran.wait()->text, QStringLiteral("Fan is off."));
        QCOMPARE(session.lastTrigger()->desiredState, std::optional<bool>(false));
    }

    void readsStatesAndValues()
    {
        Session session;
        session.host.states = {stateOf("fan", true), stateOf("temp", std::nullopt, "21 C")};
        QVERIFY(session.connect());
        Published published(&session.runner);

        QCOMPARE(gdbusCall("IsOn", {"fan"}).output, "(true,)");
        QCOMPARE(gdbusCall("IsOn", {"temp"}).output, "(false,)");
        QCOMPARE(gdbusCall("GetValue", {"temp"}).output, "('21 C', 'Temperature: 21 C')");
        QCOMPARE(gdbusCall("GetValue", {"fan"}).output, "('On', 'Fan: On')");
        QCOMPARE(gdbusCall("GetValue", {"lamp"}).output, "('', 'Desk Lamp: no value yet')");
        QCOMPARE(gdbusCall("IsOn", {"nope"}).errorName,
                 QStringLiteral("com.vantrel.quorvel.Error.NoSuchAction"));
        QCOMPARE(session.triggerCount(), 0);
    }

    void listsTheActions()
    {
        Session session;
        QVERIFY(session.connect());
        Published published(&session.runner);

        QCOMPARE(gdbusCall("ListActions", {}).output,
                 "([('lamp', 'Desk Lamp', 'Button', ''), ('fan', 'Fan', 'Switch', ''), "
                 "('temp', 'Temperature', 'Readout', '')],)");
        QCOMPARE(gdbusCall("ActionsByIds", {"['temp', 'lamp', 'temp']"}).output,
                 "([('lamp', 'Desk Lamp', 'Button', ''), ('temp', 'Temperature', 'Readout', "
                 "'')],)");
        // Titles match in any letter case; an id alone does not.
        QCOMPARE(gdbusCall("SearchActions", {"LAMP"}).output,
                 "([('lamp', 'Desk Lamp', 'Button', '')],)");
        QCOMPARE(gdbusCall("SearchActions", {"temp"}).output,
                 "([('temp', 'Temperature', 'Readout', '')],)");
        QCOMPARE(gdbusCall("SearchActions", {"ature"}).output,
                 "([('temp', 'Temperature', 'Readout', '')],)");
        QCOMPARE(gdbusCall("SearchActions", {"fa n"}).output, "(@a(ssss) [],)");

        // Without a host the last deck is still listed.
        session.model.disconnectFromHost();
        QCOMPARE(gdbusCall("ActionsByIds", {"['fan']"}).output,
                 "([('fan', 'Fan', 'Switch', '')],)");
    }

    // What the bus can't carry (NUL, a lone UTF-16 half) is written out as "<U+XXXX>" in every
    // text, never cut or guessed; an id that starts with U+FEFF, which the bus layer drops from
    // what it receives, is listed as it is. Each id, given as the list gave it, runs its action
    // and names it among others.
    void textTheBusCanNotCarryIsWrittenOut()
    {
        Session session;
        Deck deck = sampleDeck();
        deck.controls[0].id = u"nul\0id"_qs;
        deck.controls[0].title = u"\0Starts with NUL"_qs;
        deck.controls[1].id = u"\uFEFFsafe"_qs;
        deck.controls[1].title = u"Safe"_qs;
        deck.controls[1].type = ControlType::button;
        deck.controls[1].action = deck.controls[0].action;
        deck.controls[2].id = u"half"_qs + QChar(0xD800);
        deck.controls[2].title = u"Lone "_qs + QChar(0xDC00) + u" half"_qs;
        session.host.setDeckQuietly(deck);
        session.host.states = {stateOf(deck.controls[2].id, std::nullopt, u"21\0C"_qs)};
        QVERIFY(session.connect());
        Published published(&session.runner);

        QCOMPARE(gdbusCall("ListActions", {}).output,
                 u"([('nul<U+0000>id', '<U+0000>Starts with NUL', 'Button', ''), "
                 u"('\\ufeffsafe', 'Safe', 'Button', ''), "
                 u"('half<U+D800>', 'Lone <U+DC00> half', 'Readout', '')],)"_qs);
        const QList<std::pair<QString, QString>> listed{
            {u"nul<U+0000>id"_qs, u"Done: <U+0000>Starts with NUL."_qs},
            {u"\uFEFFsafe"_qs, u"Done: Safe."_qs}};
        for (qsizetype i = 0; i < listed.size(); ++i) {
            QCOMPARE(gdbusCall("Run", {listed[i].first}).output,
                     u"('%1',)"_qs.arg(listed[i].second));
            QCOMPARE(session.lastTrigger()->controlID, deck.controls[size_t(i)].id);
        }
        QCOMPARE(gdbusCall("GetValue", {u"half<U+D800>"_qs}).output,
                 u"('21<U+0000>C', 'Lone <U+DC00> half: 21<U+0000>C')"_qs);
        QCOMPARE(gdbusCall("ActionsByIds", {u"['\\ufeffsafe', 'half<U+D800>']"_qs}).output,
                 u"([('\\ufeffsafe', 'Safe', 'Button', ''), "
                 u"('half<U+D800>', 'Lone <U+DC00> half', 'Readout', '')],)"_qs);
        QCOMPARE(gdbusCall("SearchActions", {u"<U+0000>"_qs}).output,
                 u"([('nul<U+0000>id', '<U+0000>Starts with NUL', 'Button', '')],)"_qs);
    }

    // Two ids that the bus gives alike (one differs only by a U+FEFF at its start, which the bus
    // drops on the way in): a call can't say which it means, and runs neither.
    void idsAlikeOnTheBusRunNeither()
    {
        Session session;
        Deck deck = sampleDeck();
        deck.controls[1].id = u"\uFEFFlamp"_qs;
        session.host.setDeckQuietly(deck);
        QVERIFY(session.connect());
        Published published(&session.runner);

        const CallResult call = gdbusCall("Run", {u"lamp"_qs});
        QCOMPARE(call.errorName, QStringLiteral("com.vantrel.quorvel.Error.NoSuchAction"));
        QVERIFY2(call.errorText.contains(u"can't tell apart"_qs), qPrintable(call.errorText));
        QCOMPARE(session.triggerCount(), 0);
    }

    void entitiesShowTheIdForAnEmptyTitle()
    {
        Deck deck = sampleDeck();
        deck.controls[0].title.clear();
        deck.controls[1].icon = QStringLiteral("fan");
        const QList<ActionEntity> entities = ActionEntity::list(deck);
        QCOMPARE(entities.at(0).title, QStringLiteral("lamp"));
        QCOMPARE(entities.at(1).icon, QStringLiteral("fan"));
        QVERIFY(ActionEntity::list(std::nullopt).isEmpty());
    }

    void aDeckChangeIsSignalled()
    {
        Session session;
        QVERIFY(session.connect());
        Published published(&session.runner);
        QSignalSpy changed(&published.service, &ActionsBusService::ActionsChanged);
        Deck deck = sampleDeck();
        deck.controls.pop_back();
        session.host.setDeckQuietly(deck);
        session.host.broadcast(Message(deck));
        QTRY_COMPARE(changed.size(), 1);
    }
};

QUORVEL_GUILESS_TEST_MAIN(ActionsBusServiceTest)
#include "ActionsBusServiceTest.moc"
