/*
 * Runs scripts of steps through HostClientTable and checks the resulting counts and names. `run`
 * reads each step as a verb and a client, then swaps the table for the new one each change
 * returns. Data rows give the expected nonces taken, pending, authenticated and editor counts, and
 * the phone's name. The second test checks that a change leaves its source table as it was and
 * that dropping the only client gives an empty table.
 */
#include "QuorvelHostKit/Service/HostClientTable.h"
#include "TestEntry.h"

#include <QTest>

using Quorvel::HostClientTable;

namespace {

// Two fixed ids, so that rows can name clients by word and compare results against them.
const QUuid phone = QUuid::fromString(QStringLiteral("{11111111-1111-1111-1111-111111111111}"));
const QUuid tablet = QUuid::fromString(QStringLiteral("{22222222-2222-2222-2222-222222222222}"));

// A table built by a script of steps: "challenge P n1", "take P", "pair P Name", "edit P Name",
// "drop P", where P is "phone" or "tablet".
HostClientTable run(const QStringList &steps, QStringList *taken = nullptr)
{
    HostClientTable table;
    for (const QString &step : steps) {
        const QStringList words = step.split(QLatin1Char(' '));
        // Any second word other than "phone", including a missing one, selects the tablet.
        const QUuid client = words.value(1) == "phone" ? phone : tablet;
        const QString verb = words.value(0);
        if (verb == "challenge") {
            // A missing third word gives an empty nonce, because QStringList::value returns a
            // default string out of range.
            table = table.challenged(client, words.value(2));
        } else if (verb == "take") {
            // Each take returns the next table and an optional nonce; an empty optional is
            // recorded as "none", so a second take of the same nonce shows up in `taken`.
            auto [next, nonce] = table.takingNonce(client);
            table = next;
            if (taken)
                taken->append(nonce.value_or(QStringLiteral("none")));
        } else if (verb == "pair" || verb == "edit") {
            // "edit" pairs with the flag set, which the data rows expect to count the client among
            // localEditors.
            table = table.paired(client, words.value(2), verb == "edit");
        } else if (verb == "drop") {
            // Any other verb is ignored and leaves the table unchanged.
            table = table.without(client);
        }
    }
    return table;
}

} // namespace

class HostClientTableTest : public QObject {
    Q_OBJECT

private slots:
    void followsEachClientFromChallengeToEnd_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<int>("pending");
        QTest::addColumn<int>("authenticated");
        QTest::addColumn<int>("editors");
        // "-" means the phone is not named; the test uses it as the fallback for name() and as the
        // mark of not authenticated.
        QTest::addColumn<QString>("phoneName");

        QTest::newRow("a new connection waits with its nonce")
            << QStringList{"challenge phone n1"} << QStringList{} << 1 << 0 << 0 << "-";
        QTest::newRow("a hello takes the nonce") << QStringList{"challenge phone n1", "take phone"}
                                                 << QStringList{"n1"} << 0 << 0 << 0 << "-";
        QTest::newRow("a nonce answers one hello only")
            << QStringList{"challenge phone n1", "take phone", "take phone"}
            << QStringList{"n1", "none"} << 0 << 0 << 0 << "-";
        QTest::newRow("paired") << QStringList{"challenge phone n1", "take phone",
                                               "pair phone Phone"}
                                << QStringList{"n1"} << 0 << 1 << 0 << "Phone";
        QTest::newRow("paired as the local editor")
            << QStringList{"challenge phone n1", "take phone", "edit phone Editor"}
            << QStringList{"n1"} << 0 << 1 << 1 << "Editor";
        QTest::newRow("others are left alone")
            << QStringList{"challenge phone n1", "challenge tablet n2", "take phone",
                           "pair phone Phone"}
            << QStringList{"n1"} << 1 << 1 << 0 << "Phone";
        // Dropping the phone clears its pairing and editor role, while the tablet's pending nonce
        // stays.
        QTest::newRow("the end of a connection forgets everything of it")
            << QStringList{"challenge phone n1", "take phone", "edit phone Editor",
                           "challenge tablet n2", "drop phone"}
            << QStringList{"n1"} << 1 << 0 << 0 << "-";
        QTest::newRow("a connection that ends while waiting leaves no nonce")
            << QStringList{"challenge phone n1", "drop phone"} << QStringList{} << 0 << 0 << 0
            << "-";
    }

    void followsEachClientFromChallengeToEnd()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, taken);
        QFETCH(int, pending);
        QFETCH(int, authenticated);
        QFETCH(int, editors);
        QFETCH(QString, phoneName);

        QStringList nonces;
        // Only "take" steps append to `nonces`, so rows without one expect an empty list.
        const HostClientTable table = run(steps, &nonces);
        QCOMPARE(nonces, taken);
        QCOMPARE(table.pendingNonces().size(), pending);
        QCOMPARE(table.authenticated().size(), authenticated);
        QCOMPARE(table.localEditors().size(), editors);
        QCOMPARE(table.name(phone, QStringLiteral("-")), phoneName);
        // Holds because `phoneName` is "-" exactly in the rows where the phone never pairs.
        QCOMPARE(table.isAuthenticated(phone), phoneName != "-");
        // Every authenticated client has exactly one name entry in these rows.
        QCOMPARE(table.names().size(), authenticated);
    }

    // Every change gives a new table and leaves the one it came from as it was.
    void changesLeaveTheOriginalAlone()
    {
        const HostClientTable waiting = run({"challenge phone n1"});
        // `.first` keeps the table from takingNonce and discards the nonce it handed out.
        const HostClientTable paired = waiting.takingNonce(phone).first.paired(phone, "P", false);
        QCOMPARE(waiting.pendingNonces().value(phone), QStringLiteral("n1"));
        QVERIFY(!waiting.isAuthenticated(phone));
        QVERIFY(paired.isAuthenticated(phone));
        QVERIFY(!(waiting == paired));
        // After the only client is removed, nothing of it is left, so the result equals a
        // default-built table.
        QVERIFY(paired.without(phone) == HostClientTable{});
    }
};

QUORVEL_GUILESS_TEST_MAIN(HostClientTableTest)
#include "HostClientTableTest.moc"
