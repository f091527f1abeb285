#include "QuorvelClientUI/ActionLink.h"
#include "TestEntry.h"

#include <QTest>

using namespace Quorvel;
using Verb = ActionLink::Verb;

namespace {

// Builds a Control with only id, title and type set; the type is a button unless given.
Control control(const QString &id, const QString &title, ControlType type = ControlType::button)
{
    Control result;
    result.id = id;
    result.title = title;
    result.type = type;
    return result;
}

} // namespace

class ActionLinkTest : public QObject {
    Q_OBJECT

private slots:
    void parsing_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<std::optional<ActionLink>>("expected");
        // Wraps a verb and id into the expected link; an empty optional marks rows that must not
        // parse.
        const auto link = [](Verb verb, const QString &id) {
            return std::optional<ActionLink>(ActionLink{verb, id});
        };
        const std::optional<ActionLink> invalid;

        QTest::newRow("run") << "quorvel://run/desk-lamp" << link(Verb::run, "desk-lamp");
        QTest::newRow("on") << "quorvel://on/desk-lamp" << link(Verb::on, "desk-lamp");
        QTest::newRow("off") << "quorvel://off/desk-lamp" << link(Verb::off, "desk-lamp");
        // The scheme and the verb match in any letter case, while the id keeps its own.
        QTest::newRow("scheme and verb in any case, id kept")
            << "QUORVEL://RUN/Desk-Lamp" << link(Verb::run, "Desk-Lamp");
        // Leading and trailing slashes are trimmed: "//lamp//" gives "lamp".
        QTest::newRow("slashes around dropped")
            << "quorvel://run//lamp//" << link(Verb::run, "lamp");
        QTest::newRow("encoded space")
            << "quorvel://run/desk%20lamp" << link(Verb::run, "desk lamp");
        // On run, a state of on, ON, true or 1 gives on; off, False or 0 gives off.
        QTest::newRow("state on") << "quorvel://run/lamp?state=on" << link(Verb::on, "lamp");
        QTest::newRow("state ON") << "quorvel://run/lamp?state=ON" << link(Verb::on, "lamp");
        QTest::newRow("state true") << "quorvel://run/lamp?state=true" << link(Verb::on, "lamp");
        QTest::newRow("state 1") << "quorvel://run/lamp?state=1" << link(Verb::on, "lamp");
        QTest::newRow("state off") << "quorvel://run/lamp?state=off" << link(Verb::off, "lamp");
        QTest::newRow("state False") << "quorvel://run/lamp?state=False" << link(Verb::off, "lamp");
        QTest::newRow("state 0") << "quorvel://run/lamp?state=0" << link(Verb::off, "lamp");
        // The key must be "state" in that case and given with "="; the first state counts and
        // other items are ignored.
        QTest::newRow("state without value keeps run")
            << "quorvel://run/lamp?state" << link(Verb::run, "lamp");
        QTest::newRow("State in other case is ignored")
            << "quorvel://run/lamp?State=on" << link(Verb::run, "lamp");
        QTest::newRow("first state counts")
            << "quorvel://run/lamp?state=off&state=on" << link(Verb::off, "lamp");
        QTest::newRow("other items ignored")
            << "quorvel://run/lamp?x=1&state=on" << link(Verb::on, "lamp");
        // On and off keep their verb whatever the state says, even a value run would refuse.
        QTest::newRow("on ignores state")
            << "quorvel://on/lamp?state=off" << link(Verb::on, "lamp");
        QTest::newRow("off ignores bad state")
            << "quorvel://off/lamp?state=maybe" << link(Verb::off, "lamp");

        // A run link with an empty or unknown state value is refused as a whole, not read as run.
        QTest::newRow("empty state value") << "quorvel://run/lamp?state=" << invalid;
        QTest::newRow("unknown state value") << "quorvel://run/lamp?state=yes" << invalid;
        QTest::newRow("unknown verb") << "quorvel://toggle/lamp" << invalid;
        QTest::newRow("other scheme") << "https://run/lamp" << invalid;
        // A single slash leaves the URL with no host, so there is no verb.
        QTest::newRow("no host") << "quorvel:/run/lamp" << invalid;
        QTest::newRow("no path") << "quorvel://run" << invalid;
        // Trimming "///" leaves no id, so the link is refused.
        QTest::newRow("only slashes") << "quorvel://run///" << invalid;
        QTest::newRow("slash inside") << "quorvel://run/a/b" << invalid;
        // A slash is refused in the id whether written plainly or encoded as %2F.
        QTest::newRow("encoded slash inside") << "quorvel://run/a%2Fb" << invalid;
    }

    void parsing()
    {
        QFETCH(QString, url);
        QFETCH(std::optional<ActionLink>, expected);
        QCOMPARE(ActionLink::fromUrl(QUrl(url)), expected);
    }

    void buildingAndParsingRoundTrip_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("plain") << "desk-lamp";
        QTest::newRow("space and question mark") << "what now? lamp";
        QTest::newRow("percent and hash") << "100% #1";
        QTest::newRow("non-ASCII") << "Lampe-Ü";
    }

    void buildingAndParsingRoundTrip()
    {
        QFETCH(QString, id);
        // Each id must come back unchanged through url() and fromUrl() for every verb, including
        // spaces, question marks, percent and hash signs and non-ASCII letters.
        for (Verb verb : allCases<Verb>()) {
            const ActionLink link{verb, id};
            QCOMPARE(ActionLink::fromUrl(link.url()), link);
        }
    }

    void builtLinkUsesTheVerbAsHost()
    {
        const ActionLink on{Verb::on, "desk-lamp"};
        QCOMPARE(on.url().toString(), "quorvel://on/desk-lamp");
        const ActionLink spaced{Verb::run, "a b?"};
        // Fully encoded, the space becomes %20 and the question mark %3F, so it stays in the path
        // and does not start a query.
        QCOMPARE(spaced.url().toString(QUrl::FullyEncoded), "quorvel://run/a%20b%3F");
    }

    void idWithSlashBuildsALinkParsingRefuses()
    {
        // url() builds a link for an id with a slash, but fromUrl() refuses it, so such a link
        // does not round-trip.
        const ActionLink slashed{Verb::run, "a/b"};
        QCOMPARE(ActionLink::fromUrl(slashed.url()), std::nullopt);
    }

    void desiredState()
    {
        QCOMPARE(ActionLink::desiredState(Verb::run), std::nullopt);
        QCOMPARE(ActionLink::desiredState(Verb::on), std::optional<bool>(true));
        QCOMPARE(ActionLink::desiredState(Verb::off), std::optional<bool>(false));
    }

    void findControl()
    {
        Deck deck;
        deck.deckName = "D";
        // The second control's title equals the first control's id, so the cases below show which
        // match wins.
        deck.controls = {control("lamp", "Desk Lamp"), control("fan", "lamp"),
                         control("fan2", "Fan")};
        // An unfound control gives an empty string.
        const auto find = [&deck](const QString &text) {
            const std::optional<Control> found = ActionLink{Verb::run, text}.findControl(deck);
            return found ? found->id : QString();
        };
        QCOMPARE(find("lamp"), "lamp");      // the id beats the title "lamp"
        QCOMPARE(find("desk lamp"), "lamp"); // a title in other letter case
        QCOMPARE(find("FAN"), "fan2");       // first title match in deck order
        QCOMPARE(find("LAMP"), "fan");       // no id "LAMP": the title "lamp" matches
        QCOMPARE(find("missing"), QString());
    }

    void offeredLinks()
    {
        using Offer = ActionLink::Offer;
        // A button offers one link, to run; a toggle offers on, off and run in that order with
        // their titles; a metric offers none.
        const QList<Offer> button{{"Run", {Verb::run, "b"}}};
        QCOMPARE(ActionLink::links(control("b", "B")), button);
        const QList<Offer> toggle{{"Turn On", {Verb::on, "t"}},
                                  {"Turn Off", {Verb::off, "t"}},
                                  {"Flip", {Verb::run, "t"}}};
        QCOMPARE(ActionLink::links(control("t", "T", ControlType::toggle)), toggle);
        QVERIFY(ActionLink::links(control("m", "M", ControlType::metric)).isEmpty());
    }
};

QUORVEL_GUILESS_TEST_MAIN(ActionLinkTest)
#include "ActionLinkTest.moc"
