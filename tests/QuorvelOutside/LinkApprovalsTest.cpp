/*
 * Exercises LinkApprovals against the client settings store. Each test clears the settings, may
 * write a raw map under settingsKey, and then builds LinkApprovals to load it. app builds one
 * stored entry and leaves out any field given as an invalid QVariant, so rows can describe
 * missing, mistyped and valid fields. Fresh instances read back what record and forget saved, and
 * the last test checks the raw stored map directly.
 */
#include "QuorvelOutside/LinkApprovals.h"
#include "TestEntry.h"

#include "QuorvelClientUI/ClientSettings.h"

#include <QSignalSpy>
#include <QTest>

using namespace Quorvel;
using Entry = LinkApprovals::Entry;

namespace {

// An invalid QVariant leaves the key out; any other value is inserted as given, even one of the
// wrong type.
QVariantMap app(const QVariant &name, const QVariant &allowed)
{
    QVariantMap fields;
    if (name.isValid())
        fields.insert("name", name);
    if (allowed.isValid())
        fields.insert("allowed", allowed);
    return fields;
}

} // namespace

// The stored per-application answers: loading what is stored, tolerant of bad entries, and
// keeping them sorted and saved.
class LinkApprovalsTest : public QObject {
    Q_OBJECT

private slots:
    void init() { openClientSettings()->clear(); }

    void loading_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QList<Entry>>("entries");

        // A stored value that is not a map loads as no entries. Entries are sorted by name,
        // ignoring case. An entry that is not a map, or whose allowed field is missing or not a
        // bool, is skipped. A name that is not a string falls back to the id. Names equal apart
        // from case keep the map's key order, org.a before org.b.
        QTest::newRow("nothing stored") << QVariant() << QList<Entry>();
        QTest::newRow("not a dictionary") << QVariant("org.a") << QList<Entry>();
        QTest::newRow("sorted by name ignoring case")
            << QVariant(QVariantMap{{"org.z", app("beta", true)},
                                    {"org.y", app("Alpha", false)},
                                    {"org.x", app("gamma", true)}})
            << QList<Entry>{
                   {"org.y", "Alpha", false}, {"org.z", "beta", true}, {"org.x", "gamma", true}};
        QTest::newRow("bad entries skipped, the rest kept")
            << QVariant(QVariantMap{{"org.a", app("Editor", true)},
                                    {"org.b", app("No Answer", QVariant())},
                                    {"org.c", QVariant("not a dictionary")},
                                    {"org.d", QVariantMap()},
                                    {"org.e", app("Text Answer", "true")},
                                    {"org.f", app("Browser", false)}})
            << QList<Entry>{{"org.f", "Browser", false}, {"org.a", "Editor", true}};
        QTest::newRow("a missing name shows the id")
            << QVariant(QVariantMap{{"org.a", app(QVariant(), true)},
                                    {"org.b", app(QVariant(7), false)}})
            << QList<Entry>{{"org.a", "org.a", true}, {"org.b", "org.b", false}};
        QTest::newRow("equal names keep their order")
            << QVariant(QVariantMap{{"org.a", app("Same", true)}, {"org.b", app("same", false)}})
            << QList<Entry>{{"org.a", "Same", true}, {"org.b", "same", false}};
    }

    void loading()
    {
        QFETCH(QVariant, stored);
        QFETCH(QList<Entry>, entries);
        // An invalid value writes nothing, so the "nothing stored" row tests a missing key.
        if (stored.isValid())
            openClientSettings()->setValue(LinkApprovals::settingsKey, stored);
        QCOMPARE(LinkApprovals().entries(), entries);
    }

    void recordForgetAndReload()
    {
        LinkApprovals approvals;
        QSignalSpy changed(&approvals, &LinkApprovals::entriesChanged);
        // Recording an id again replaces its name and answer. Each of the three calls emits
        // entriesChanged once, and org.b ends as a single entry, Bee, sorted after Ann.
        approvals.record("org.b", "Zed", true);
        approvals.record("org.a", "Ann", false);
        approvals.record("org.b", "Bee", false);
        QCOMPARE(changed.size(), 3);
        QCOMPARE(approvals.entries(),
                 (QList<Entry>{{"org.a", "Ann", false}, {"org.b", "Bee", false}}));
        QCOMPARE(approvals.decision("org.b"), std::optional<bool>(false));
        // Ids are compared with case, so org.B has no answer.
        QCOMPARE(approvals.decision("org.B"), std::nullopt);

        // A new instance reads the same entries, so record saved to the settings without any other
        // call; forget below is checked the same way.
        QCOMPARE(LinkApprovals().entries(), approvals.entries());
        approvals.forget("org.a");
        QCOMPARE(approvals.decision("org.a"), std::nullopt);
        QCOMPARE(LinkApprovals().entries(), (QList<Entry>{{"org.b", "Bee", false}}));
    }

    // Entries it can't read grant nothing, and a save writes them back as they were: a hand
    // edit gone wrong or a later version's entry is not lost to the next answer. A new answer
    // for that application replaces it.
    void entriesItCannotReadStay()
    {
        const QVariantMap unread{{"org.b", app("No Answer", QVariant())},
                                 {"org.c", QVariant("not a dictionary")},
                                 {"org.e", app("Text Answer", "true")}};
        QVariantMap stored = unread;
        stored.insert("org.a", app("Editor", true));
        openClientSettings()->setValue(LinkApprovals::settingsKey, stored);

        LinkApprovals approvals;
        // The string "true" is not a bool, so org.e grants nothing.
        QCOMPARE(approvals.decision("org.e"), std::nullopt);
        approvals.record("org.f", "Browser", false);
        approvals.forget("org.a");
        QVariantMap expected = unread;
        expected.insert("org.f", app("Browser", false));
        // The unread entries are written back exactly as they were stored, org.a is removed and
        // org.f is added.
        QCOMPARE(openClientSettings()->value(LinkApprovals::settingsKey).toMap(), expected);

        // A real answer for org.e replaces its unreadable entry with a bool, which a new instance
        // then reads.
        approvals.record("org.e", "Text Answer", true);
        expected.insert("org.e", app("Text Answer", true));
        QCOMPARE(openClientSettings()->value(LinkApprovals::settingsKey).toMap(), expected);
        QCOMPARE(LinkApprovals().decision("org.e"), std::optional<bool>(true));
    }
};

QUORVEL_GUILESS_TEST_MAIN(LinkApprovalsTest)
#include "LinkApprovalsTest.moc"
