/*
 * Table-driven checks of the pure rules that turn a connection status, a control's state, search
 * flags and a run's result into what the remote view shows: texts, tones, symbols, spinner kinds,
 * notices and which parts of the root appear. Each rule has a `_data` slot that fills QTest rows
 * and a test slot that fetches the same column names, calls the rule once and compares every
 * result field. QTest runs each row of a `_data` slot through its test, so the rows are ordered to
 * show which input outranks which. The two helpers build hosts and states in which only the fields
 * under test vary, and the test runs without a GUI.
 */
#include "QuorvelClientViews/RemoteViewRules.h"
#include "TestEntry.h"

#include <QTest>
#include <QTimeZone>

using namespace Quorvel;
using namespace Quorvel::RemoteViewRules;
using Status = ClientConnectionStatus;

namespace {

// Every field comes from the name or a constant, so two calls with one name give hosts with the
// same name, id and endpoint; hostMark's rows rely on a fresh host "A" being taken as the one the
// status holds.
DiscoveredHost host(const QString &name)
{
    DiscoveredHost made;
    made.name = name;
    made.id = name + QStringLiteral("._quorvel._tcp.local.");
    made.endpoint = HostPortEndpoint{QStringLiteral("127.0.0.1"), 4000};
    return made;
}

// The id and timestamp are fixed, so rows differ only in the reading, the detail and the host's
// busy flag. A null isOn is a state with no reading; busy defaults to false.
std::optional<ControlState> state(std::optional<bool> isOn, std::optional<QString> detail,
                                  bool busy = false)
{
    return ControlState{QStringLiteral("a"), isOn, detail, busy,
                        QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC)};
}

} // namespace

class RemoteViewRulesTest : public QObject {
    Q_OBJECT
private slots:
    void badge_data();
    void badge();
    void busyRule_data();
    void busyRule();
    void readout_data();
    void readout();
    void statusLine_data();
    void statusLine();
    void hostMark_data();
    void hostMark();
    void searchNotice_data();
    void searchNotice();
    void notConnectedCase_data();
    void notConnectedCase();
    void rootParts_data();
    void rootParts();
    void notice_data();
    void notice();
};

void RemoteViewRulesTest::badge_data()
{
    QTest::addColumn<std::optional<ControlState>>("state");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<bool>("spinner");
    QTest::addColumn<StatusTone>("tone");
    QTest::addColumn<QString>("text");
    // Busy outranks everything: an on state with a detail still gives the busy kind, the secondary
    // tone and the working text.
    QTest::newRow("busy before all") << state(true, QStringLiteral("live")) << true << true
                                     << StatusTone::secondary << QStringLiteral("working…");
    QTest::newRow("no state") << std::optional<ControlState>() << false << false << StatusTone::gray
                              << QStringLiteral("unknown");
    // A state with no reading is treated like no state at all: gray "unknown", and its detail is
    // not shown.
    QTest::newRow("reading absent, detail ignored")
        << state(std::nullopt, QStringLiteral("standby")) << false << false << StatusTone::gray
        << QStringLiteral("unknown");
    // With a reading, a detail replaces the default text ("running" for on, "stopped" for off),
    // while the tone follows the reading alone: green for on, red for off.
    QTest::newRow("on with detail")
        << state(true, QStringLiteral("live, 3 viewers")) << false << false << StatusTone::green
        << QStringLiteral("live, 3 viewers");
    QTest::newRow("on") << state(true, std::nullopt) << false << false << StatusTone::green
                        << QStringLiteral("running");
    QTest::newRow("off") << state(false, std::nullopt) << false << false << StatusTone::red
                         << QStringLiteral("stopped");
    QTest::newRow("off with detail") << state(false, QStringLiteral("idle")) << false << false
                                     << StatusTone::red << QStringLiteral("idle");
    // Control characters in a detail are not passed through; each is written as <U+XXXX> in hex,
    // here an escape and two directional characters.
    QTest::newRow("detail with an escape and an override")
        << state(true, QStringLiteral("\u001B[31mred\u001B[0m \u202Eevil\u202C")) << false << false
        << StatusTone::green << QStringLiteral("<U+001B>[31mred<U+001B>[0m <U+202E>evil<U+202C>");
}

void RemoteViewRulesTest::badge()
{
    QFETCH(std::optional<ControlState>, state);
    QFETCH(bool, busy);
    QFETCH(bool, spinner);
    QFETCH(StatusTone, tone);
    QFETCH(QString, text);
    // The busy column is passed in as the rule's second argument; only whether the kind is busy is
    // compared, not the kind itself.
    const Badge shown = RemoteViewRules::badge(state, busy);
    QCOMPARE(shown.kind == Badge::Kind::busy, spinner);
    QCOMPARE(shown.tone, tone);
    QCOMPARE(shown.text, text);
}

void RemoteViewRulesTest::busyRule_data()
{
    QTest::addColumn<std::optional<ControlState>>("state");
    QTest::addColumn<bool>("pending");
    QTest::addColumn<bool>("busy");
    // isBusy is true when a press is pending or the state says the host is busy; with no state,
    // only pending counts.
    QTest::newRow("nothing") << std::optional<ControlState>() << false << false;
    QTest::newRow("pending") << std::optional<ControlState>() << true << true;
    QTest::newRow("host busy") << state(true, std::nullopt, true) << false << true;
    QTest::newRow("host idle") << state(true, std::nullopt, false) << false << false;
}

void RemoteViewRulesTest::busyRule()
{
    QFETCH(std::optional<ControlState>, state);
    QFETCH(bool, pending);
    QFETCH(bool, busy);
    QCOMPARE(isBusy(state, pending), busy);
}

void RemoteViewRulesTest::readout_data()
{
    QTest::addColumn<std::optional<ControlState>>("state");
    QTest::addColumn<QString>("text");
    // The readout shows a dash when there is no state or no detail; the reading itself never
    // appears, and a detail shows even with no reading.
    QTest::newRow("no state") << std::optional<ControlState>() << QStringLiteral("—");
    QTest::newRow("no detail") << state(true, std::nullopt) << QStringLiteral("—");
    QTest::newRow("detail") << state(std::nullopt, QStringLiteral("42%")) << QStringLiteral("42%");
    // Newlines in a detail are kept while other control characters become <U+XXXX>, so a readout
    // can span lines.
    QTest::newRow("detail with an escape, an override and lines")
        << state(std::nullopt, QStringLiteral("\u001B[1m42%\n\u202E%24\u202C"))
        << QStringLiteral("<U+001B>[1m42%\n<U+202E>%24<U+202C>");
}

void RemoteViewRulesTest::readout()
{
    QFETCH(std::optional<ControlState>, state);
    QFETCH(QString, text);
    QCOMPARE(readoutText(state), text);
}

void RemoteViewRulesTest::statusLine_data()
{
    QTest::addColumn<Status>("status");
    QTest::addColumn<bool>("offline");
    QTest::addColumn<bool>("waiting");
    QTest::addColumn<bool>("takingLong");
    QTest::addColumn<std::optional<QString>>("remembered");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<StatusTone>("tone");
    const DiscoveredHost a = host(QStringLiteral("Studio"));
    const std::optional<QString> none;
    // Connecting outranks the offline, waiting and taking-long flags and names the host it is
    // connecting to.
    QTest::newRow("connecting") << Status::connecting(a) << true << true << true << none
                                << QStringLiteral("Connecting to Studio…") << "wifi"
                                << StatusTone::secondary;
    // Once connected, offline is set but not consulted: the host's name shows in green.
    QTest::newRow("connected, offline not consulted")
        << Status::connected(a) << true << false << false << none << QStringLiteral("Studio")
        << "wifi" << StatusTone::green;
    QTest::newRow("needs pairing")
        << Status::needsPairing(a, QStringLiteral("why")) << false << false << false << none
        << QStringLiteral("Pair with Studio") << "key" << StatusTone::orange;
    QTest::newRow("failed") << Status::failed(QStringLiteral("disconnected")) << false << false
                            << false << none << QStringLiteral("disconnected")
                            << "wifi.exclamationmark" << StatusTone::orange;
    // For idle, offline comes first; then waiting with takingLong and a remembered name gives
    // "Can't reach" and the name, with no full stop; waiting alone gives "Looking for your host…";
    // and without waiting, takingLong changes nothing.
    QTest::newRow("idle offline") << Status::idle() << true << true << true
                                  << std::optional<QString>(QStringLiteral("Studio"))
                                  << QStringLiteral("Offline") << "wifi.slash"
                                  << StatusTone::secondary;
    QTest::newRow("can't reach, no full stop")
        << Status::idle() << false << true << true
        << std::optional<QString>(QStringLiteral("Studio")) << QStringLiteral("Can't reach Studio")
        << "wifi.exclamationmark" << StatusTone::secondary;
    QTest::newRow("looking for your host") << Status::idle() << false << true << false << none
                                           << QStringLiteral("Looking for your host…")
                                           << "wifi.exclamationmark" << StatusTone::secondary;
    QTest::newRow("idle") << Status::idle() << false << false << true << none
                          << QStringLiteral("Not connected") << "wifi.slash"
                          << StatusTone::secondary;
}

void RemoteViewRulesTest::statusLine()
{
    QFETCH(Status, status);
    QFETCH(bool, offline);
    QFETCH(bool, waiting);
    QFETCH(bool, takingLong);
    QFETCH(std::optional<QString>, remembered);
    QFETCH(QString, text);
    QFETCH(QString, symbol);
    QFETCH(StatusTone, tone);
    const StatusLine line =
        RemoteViewRules::statusLine({status, offline, waiting, takingLong, remembered});
    QCOMPARE(line.text, text);
    QCOMPARE(line.symbol, symbol);
    QCOMPARE(line.tone, tone);
}

void RemoteViewRulesTest::hostMark_data()
{
    QTest::addColumn<Status>("status");
    QTest::addColumn<bool>("thisHost");
    QTest::addColumn<bool>("spinner");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<StatusTone>("tone");
    QTest::addColumn<QString>("help");
    const DiscoveredHost a = host(QStringLiteral("A"));
    const DiscoveredHost b = host(QStringLiteral("B"));
    // Connecting to this host gives a spinner, so the symbol is left empty here and not compared.
    QTest::newRow("connecting here")
        << Status::connecting(a) << true << true << QString() << StatusTone::secondary << QString();
    QTest::newRow("connected here") << Status::connected(a) << true << false
                                    << "checkmark.circle.fill" << StatusTone::green << QString();
    // The mark is always for host "A", so a status on B shows what another host's connection does
    // to A's row: a plain secondary circle.
    QTest::newRow("connected elsewhere")
        << Status::connected(b) << true << false << "circle" << StatusTone::secondary << QString();
    QTest::newRow("pairing here") << Status::needsPairing(a, std::nullopt) << true << false
                                  << "key.fill" << StatusTone::orange << QString();
    QTest::newRow("pairing elsewhere") << Status::needsPairing(b, std::nullopt) << true << false
                                       << "circle" << StatusTone::secondary << QString();
    // A failure names no host, so it marks every row with a warning and puts the reason in the
    // help text; no other row has help.
    QTest::newRow("failed marks every row")
        << Status::failed(QStringLiteral("refused")) << true << false << "exclamationmark.triangle"
        << StatusTone::orange << QStringLiteral("refused");
    QTest::newRow("idle") << Status::idle() << true << false << "circle" << StatusTone::secondary
                          << QString();
}

void RemoteViewRulesTest::hostMark()
{
    QFETCH(Status, status);
    QFETCH(bool, spinner);
    QFETCH(QString, symbol);
    QFETCH(StatusTone, tone);
    QFETCH(QString, help);
    const HostMark mark = RemoteViewRules::hostMark(status, host(QStringLiteral("A")));
    QCOMPARE(mark.kind == HostMark::Kind::spinner, spinner);
    if (!spinner)
        QCOMPARE(mark.symbol, symbol);
    QCOMPARE(mark.tone, tone);
    QCOMPARE(mark.help, help);
}

void RemoteViewRulesTest::searchNotice_data()
{
    QTest::addColumn<bool>("empty");
    QTest::addColumn<bool>("blocked");
    QTest::addColumn<bool>("takingLong");
    QTest::addColumn<SearchNotice>("notice");
    // A non-empty list hides any notice; with an empty list, blocked outranks taking long, which
    // outranks plain searching.
    QTest::newRow("hosts listed") << false << true << true << SearchNotice::none;
    QTest::newRow("blocked before taking long") << true << true << true << SearchNotice::blocked;
    QTest::newRow("taking long") << true << false << true << SearchNotice::takingLong;
    QTest::newRow("searching") << true << false << false << SearchNotice::searching;
}

void RemoteViewRulesTest::searchNotice()
{
    QFETCH(bool, empty);
    QFETCH(bool, blocked);
    QFETCH(bool, takingLong);
    QFETCH(SearchNotice, notice);
    QCOMPARE(RemoteViewRules::searchNotice(empty, blocked, takingLong), notice);
}

void RemoteViewRulesTest::notConnectedCase_data()
{
    QTest::addColumn<bool>("offline");
    QTest::addColumn<bool>("blocked");
    QTest::addColumn<bool>("waiting");
    QTest::addColumn<bool>("takingLong");
    QTest::addColumn<bool>("showsList");
    QTest::addColumn<NotConnectedCase>("shown");
    using Case = NotConnectedCase;
    // Offline wins with every other flag set.
    QTest::newRow("offline first") << true << true << true << true << true << Case::offline;
    QTest::newRow("can't reach") << false << false << true << true << true << Case::cantReach;
    QTest::newRow("looking for") << false << false << true << false << false << Case::lookingFor;
    // While blocked, waiting leads to neither "can't reach" nor "looking for"; a list that is
    // shown gives the host list instead.
    QTest::newRow("blocked hides the remembered host")
        << false << true << true << false << true << Case::hostList;
    QTest::newRow("host list") << false << false << false << true << true << Case::hostList;
    QTest::newRow("nothing") << false << false << false << false << false << Case::nothing;
}

void RemoteViewRulesTest::notConnectedCase()
{
    QFETCH(bool, offline);
    QFETCH(bool, blocked);
    QFETCH(bool, waiting);
    QFETCH(bool, takingLong);
    QFETCH(bool, showsList);
    QFETCH(NotConnectedCase, shown);
    QCOMPARE(RemoteViewRules::notConnectedCase(offline, blocked, waiting, takingLong, showsList),
             shown);
}

void RemoteViewRulesTest::rootParts_data()
{
    QTest::addColumn<Status>("status");
    QTest::addColumn<bool>("hasDeck");
    QTest::addColumn<bool>("notice");
    QTest::addColumn<int>("hosts");
    QTest::addColumn<bool>("canEdit");
    QTest::addColumn<bool>("header");
    QTest::addColumn<RootParts::Main>("main");
    QTest::addColumn<bool>("hostsPart");
    QTest::addColumn<bool>("edit");
    using Main = RootParts::Main;
    const DiscoveredHost a = host(QStringLiteral("A"));
    // Idle with no deck shows the not-connected part, with no header, hosts or edit part.
    QTest::newRow("idle, nothing yet") << Status::idle() << false << false << 0 << true << false
                                       << Main::notConnected << false << false;
    // Needing pairing puts the pairing part in place of a deck that is still held, keeping the
    // header and edit.
    QTest::newRow("pairing replaces an old deck")
        << Status::needsPairing(a, std::nullopt) << true << false << 1 << true << true
        << Main::pairing << false << true;
    // The hosts part appears only from two hosts on; a single host gives none.
    QTest::newRow("one host: no hosts part")
        << Status::connected(a) << true << true << 1 << true << true << Main::deck << false << true;
    QTest::newRow("two hosts without a deck") << Status::idle() << false << false << 2 << true
                                              << false << Main::notConnected << true << false;
    // Without the edit callback there is no edit part, even with a deck; edit appears only in rows
    // with both a deck and the callback.
    QTest::newRow("no edit without the callback") << Status::connected(a) << true << false << 2
                                                  << false << true << Main::deck << true << false;
}

void RemoteViewRulesTest::rootParts()
{
    QFETCH(Status, status);
    QFETCH(bool, hasDeck);
    QFETCH(bool, notice);
    QFETCH(int, hosts);
    QFETCH(bool, canEdit);
    QFETCH(bool, header);
    QFETCH(RootParts::Main, main);
    QFETCH(bool, hostsPart);
    QFETCH(bool, edit);
    const RootParts parts = RemoteViewRules::rootParts(status, hasDeck, notice, hosts, canEdit);
    QCOMPARE(parts.header, header);
    QCOMPARE(parts.main, main);
    // In every row, the notice flag passes straight through to the notice part.
    QCOMPARE(parts.notice, notice);
    QCOMPARE(parts.hosts, hostsPart);
    QCOMPARE(parts.edit, edit);
}

void RemoteViewRulesTest::notice_data()
{
    QTest::addColumn<QString>("notice");
    QTest::addColumn<std::optional<RunNotice>>("run");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("lines");
    const QString title = QStringLiteral("Render Mix");
    // For a run, the text is built from the RunNotice, not from the notice string: "Failed", a
    // colon and the reason with its trailing newline dropped, then the title on a line of its own.
    QTest::newRow("a failure: the reason first, the action after")
        << QStringLiteral("Render Mix failed: disk full")
        << std::optional(RunNotice{title, false, QStringLiteral("disk full\n")})
        << QStringLiteral("Failed: disk full\nRender Mix") << 6;
    // An empty reason drops the colon as well.
    QTest::newRow("a failure with no reason")
        << QStringLiteral("Render Mix failed: ") << std::optional(RunNotice{title, false, {}})
        << QStringLiteral("Failed\nRender Mix") << 6;
    // Newlines in the title become spaces so it takes one line, and control characters in the
    // reason become <U+XXXX>; the notice string "x" plays no part.
    QTest::newRow("a title over two lines and hidden characters, on one")
        << QStringLiteral("x")
        << std::optional(
               RunNotice{QStringLiteral("Render\nMix"), false, QStringLiteral("no\u202Eway")})
        << QStringLiteral("Failed: no<U+202E>way\nRender Mix") << 6;
    // A run that worked reads "Done" in place of "Failed", with the answer after a colon when
    // there is one.
    QTest::newRow("a run that worked: what it answered first, the action after")
        << QStringLiteral("Render Mix: ok")
        << std::optional(RunNotice{title, true, QStringLiteral("ok")})
        << QStringLiteral("Done: ok\nRender Mix") << 2;
    QTest::newRow("a run that worked and answered nothing")
        << QStringLiteral("Render Mix: ") << std::optional(RunNotice{title, true, {}})
        << QStringLiteral("Done\nRender Mix") << 2;
    // With no run, the notice string is shown as it is.
    QTest::newRow("another notice")
        << QStringLiteral("Actions updated") << std::optional<RunNotice>()
        << QStringLiteral("Actions updated") << 2;
}

void RemoteViewRulesTest::notice()
{
    QFETCH(QString, notice);
    QFETCH(std::optional<RunNotice>, run);
    QFETCH(QString, shown);
    QFETCH(int, lines);
    QCOMPARE(RemoteViewRules::noticeText(notice, run), shown);
    // noticeLines depends on the run alone: 6 for a failure, 2 for a run that worked or for no
    // run.
    QCOMPARE(RemoteViewRules::noticeLines(run), lines);
}

QUORVEL_GUILESS_TEST_MAIN(RemoteViewRulesTest)
#include "RemoteViewRulesTest.moc"
