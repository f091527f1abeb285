/*
 * Checks how an announcement is written to JSON and read back. The written form has no spaces and
 * its members are sorted by name, with slashes escaped and a pid only when one is given. fromJson
 * takes back what json() writes and turns a text away for a number out of range, a value of the
 * wrong type, a text too long or a name given twice. makeKey is checked to give distinct keys of
 * 32 hexadecimal digits. announcementText makes the inputs of the table test by changing one
 * member of a valid announcement.
 */
#include "Knobwire/Announcement.h"
#include "EveryCharacter.h"
#include "Knobwire/Clip.h"
#include "Knobwire/Limits.h"
#include "Knobwire/MakeKey.h"
#include "TestEntry.h"

#include <QRegularExpression>
#include <QTest>

#include <algorithm>

using namespace Knobwire;
using namespace Qt::StringLiterals;

namespace {

// 32 lowercase hexadecimal digits, the form makeKey's keys must have, so it is a key the reader
// takes.
const QString validKey = u"0123456789abcdef0123456789abcdef"_s;

// An announcement text with the given members replacing or adding to valid ones.
// A valid announcement with the one member given ("\"port\":1024") in place of its own of that
// name, or added: a name given twice is no announcement at all.
QString announcementText(const QString &member)
{
    // Kept in this order, not sorted: the "valid" row shows that the reader takes members in any
    // order, not only the one json() writes.
    QList<QPair<QString, QString>> members{{u"app"_s, u"\"com.example.app\""_s},
                                           {u"name"_s, u"\"Example\""_s},
                                           {u"port"_s, u"5000"_s},
                                           {u"protocol"_s, u"3"_s},
                                           {u"key"_s, u"\""_s + validKey + u"\""_s}};
    if (!member.isEmpty()) {
        // The member must start with a quote and have its colon right after the closing one;
        // nothing checks this. For "\"port\":1024" the next quote is at 5, so the name is mid(1,
        // 4) = "port" and the value is mid(7) = "1024".
        const qsizetype nameEnd = member.indexOf(u'"', 1);
        const QString name = member.mid(1, nameEnd - 1);
        const QString value = member.mid(nameEnd + 2);
        const auto found = std::find_if(members.begin(), members.end(),
                                        [&name](const auto &pair) { return pair.first == name; });
        // A known name keeps its place with the new value, and a new one ("pid", "pad") goes last,
        // so the text never holds a name twice; the "port given twice" row is built by hand for
        // that.
        if (found != members.end())
            found->second = value;
        else
            members.append({name, value});
    }
    QStringList written;
    for (const auto &[name, value] : members)
        written.append(u"\""_s + name + u"\":"_s + value);
    // Values go in as they are given, so a string value must bring its own quotes.
    return u"{"_s + written.join(u',') + u"}"_s;
}

} // namespace

class AnnouncementTest : public QObject {
    Q_OBJECT

private slots:
    void writesCompactSortedJson();
    void writesPidAndEscapedSlashes();
    void readsBackWhatItWrites();
    void keepsEveryCharacterOfTheName();
    void readsAnnouncement_data();
    void readsAnnouncement();
    void limitsUtf8Length();
    void makesFreshHexadecimalKeys();
};

void AnnouncementTest::writesCompactSortedJson()
{
    const Announcement announcement{u"com.example.app"_s, u"Example"_s, 5000, 3, validKey,
                                    std::nullopt};
    // The members are sorted by name and there is no "pid" member, as the pid is nullopt.
    QCOMPARE(announcement.json(), uR"({"app":"com.example.app","key":")"_s + validKey +
                                      uR"(","name":"Example","port":5000,"protocol":3})"_s);
}

void AnnouncementTest::writesPidAndEscapedSlashes()
{
    const Announcement announcement{u"a/b"_s, u"Ä/Ö"_s, 65535, 3, validKey, 42};
    // The slash is escaped as \/ in both app and name, while the non-ASCII letters are written as
    // they are; "pid" sorts between "name" and "port".
    QCOMPARE(announcement.json(), uR"({"app":"a\/b","key":")"_s + validKey +
                                      uR"(","name":"Ä\/Ö","pid":42,"port":65535,"protocol":3})"_s);
}

void AnnouncementTest::readsBackWhatItWrites()
{
    const Announcement announcement{u"com.example.app"_s, u"Ex/ample"_s, 1024, 3, validKey, 7};
    // Tested with a slash in the name and a pid, both of which must survive the round trip.
    QCOMPARE(Announcement::fromJson(announcement.json()), announcement);
}

// A provider's name, a U+FEFF at its start included, reads back as clipping leaves it.
void AnnouncementTest::keepsEveryCharacterOfTheName()
{
    for (const QString &name : EveryCharacter::texts()) {
        const Announcement announcement{u"com.example.app"_s, name, 1024, 3, validKey, 7};
        const std::optional<Announcement> read = Announcement::fromJson(announcement.json());
        QVERIFY(read);
        const QString clipped = clip(name, Limits::maxName);
        // Clipping to Limits::maxName may leave nothing, and then the app's id stands in as the
        // name, as the "empty name" row also shows.
        QCOMPARE(read->name, clipped.isEmpty() ? announcement.app : clipped);
    }
}

void AnnouncementTest::readsAnnouncement_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("protocol");
    QTest::addColumn<std::optional<qint32>>("pid");
    QTest::addColumn<QString>("name");

    // No pid. Rows that are turned away fill the last four columns only so the row is complete, as
    // readsAnnouncement never fetches them.
    const std::optional<qint32> none;
    const QString example = u"Example"_s;
    QTest::newRow("valid") << announcementText({}) << true << 5000 << 3 << none << example;
    // The port must be within 1024 to 65535; each bound and the number just past it is tried.
    QTest::newRow("port 1023") << announcementText(u"\"port\":1023"_s) << false << 0 << 0 << none
                               << example;
    QTest::newRow("port 1024") << announcementText(u"\"port\":1024"_s) << true << 1024 << 3 << none
                               << example;
    QTest::newRow("port 65535") << announcementText(u"\"port\":65535"_s) << true << 65535 << 3
                                << none << example;
    QTest::newRow("port 65536") << announcementText(u"\"port\":65536"_s) << false << 0 << 0 << none
                                << example;
    // A fractional number is cut toward zero (5000.9 gives 5000, 3.9 gives 3, 12.7 gives 12),
    // while 1e300 is beyond any integer and turned away.
    QTest::newRow("port 5000.9") << announcementText(u"\"port\":5000.9"_s) << true << 5000 << 3
                                 << none << example;
    QTest::newRow("port as text") << announcementText(u"\"port\":\"5000\""_s) << false << 0 << 0
                                  << none << example;
    QTest::newRow("port 1e300") << announcementText(u"\"port\":1e300"_s) << false << 0 << 0 << none
                                << example;
    QTest::newRow("pid") << announcementText(u"\"pid\":1234"_s) << true << 5000 << 3
                         << std::optional<qint32>(1234) << example;
    // The pid is optional: one above qint32's 2147483647, or given as text, is dropped and the
    // announcement is still taken.
    QTest::newRow("pid too large")
        << announcementText(u"\"pid\":3000000000"_s) << true << 5000 << 3 << none << example;
    QTest::newRow("pid as text") << announcementText(u"\"pid\":\"12\""_s) << true << 5000 << 3
                                 << none << example;
    QTest::newRow("empty name") << announcementText(u"\"name\":\"\""_s) << true << 5000 << 3 << none
                                << u"com.example.app"_s;
    // The tab is what clipping takes out: "Ex\tample" reads as "Example".
    QTest::newRow("name clipped") << announcementText(u"\"name\":\"Ex\\tample\""_s) << true << 5000
                                  << 3 << none << example;
    QTest::newRow("name missing") << uR"({"app":"a","port":5000,"protocol":3,"key":")"_s +
                                         validKey + u"\"}"_s
                                  << false << 0 << 0 << none << example;
    QTest::newRow("empty app") << announcementText(u"\"app\":\"\""_s) << false << 0 << 0 << none
                               << example;
    QTest::newRow("app with line feed")
        << announcementText(u"\"app\":\"a\\nb\""_s) << false << 0 << 0 << none << example;
    // Any app that is empty, holds a line feed or runs to 257 scalars is turned away, unlike a
    // name, which is clipped.
    QTest::newRow("app of 257 scalars")
        << announcementText(u"\"app\":\""_s + QString(257, u'a') + u"\""_s) << false << 0 << 0
        << none << example;
    // Protocols 2 and 7 are both taken, so these rows show no range check on the protocol.
    QTest::newRow("protocol 2") << announcementText(u"\"protocol\":2"_s) << true << 5000 << 2
                                << none << example;
    QTest::newRow("protocol 7") << announcementText(u"\"protocol\":7"_s) << true << 5000 << 7
                                << none << example;
    QTest::newRow("protocol 3.9 cut toward zero")
        << announcementText(u"\"protocol\":3.9"_s) << true << 5000 << 3 << none << example;
    QTest::newRow("pid 12.7 cut toward zero") << announcementText(u"\"pid\":12.7"_s) << true << 5000
                                              << 3 << std::optional<qint32>(12) << example;
    QTest::newRow("protocol as text")
        << announcementText(u"\"protocol\":\"3\""_s) << false << 0 << 0 << none << example;
    QTest::newRow("protocol true")
        << announcementText(u"\"protocol\":true"_s) << false << 0 << 0 << none << example;
    QTest::newRow("port true") << announcementText(u"\"port\":true"_s) << false << 0 << 0 << none
                               << example;
    QTest::newRow("protocol beyond an integer")
        << announcementText(u"\"protocol\":1e300"_s) << false << 0 << 0 << none << example;
    // A key of 16 is taken and one of 15 is not.
    QTest::newRow("key of 15") << announcementText(u"\"key\":\"0123456789abcde\""_s) << false << 0
                               << 0 << none << example;
    QTest::newRow("key of 16") << announcementText(u"\"key\":\"0123456789abcdef\""_s) << true
                               << 5000 << 3 << none << example;
    // With U+0301, the key is 16 scalars but only 15 characters, and it is not taken; nor is one
    // with a U+202E added.
    QTest::newRow("key of 16 scalars but 15 characters")
        << announcementText(u"\"key\":\"0123456789abcde\\u0301\""_s) << false << 0 << 0 << none
        << example;
    QTest::newRow("key of 257") << announcementText(u"\"key\":\""_s + QString(257, u'k') + u"\""_s)
                                << false << 0 << 0 << none << example;
    QTest::newRow("key with a direction mark")
        << announcementText(u"\"key\":\"0123456789abcdef\\u202e\""_s) << false << 0 << 0 << none
        << example;
    QTest::newRow("key as number")
        << announcementText(u"\"key\":12345678901234567"_s) << false << 0 << 0 << none << example;
    // Text that is not a JSON object is turned away, and so is an object with none of the required
    // members.
    QTest::newRow("array") << u"[1]"_s << false << 0 << 0 << none << example;
    QTest::newRow("not JSON") << u"announce"_s << false << 0 << 0 << none << example;
    QTest::newRow("empty object") << u"{}"_s << false << 0 << 0 << none << example;
    // Readers disagree on a name given twice: the announcement is not taken.
    QTest::newRow("port given twice") << announcementText({}).chopped(1) + u",\"port\":6000}"_s
                                      << false << 0 << 0 << none << example;
}

void AnnouncementTest::readsAnnouncement()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    const std::optional<Announcement> announcement = Announcement::fromJson(text);
    QCOMPARE(announcement.has_value(), accepted);
    // For a text that is turned away, only that fact is checked.
    if (!accepted) {
        return;
    }
    QFETCH(int, port);
    QFETCH(int, protocol);
    QFETCH(std::optional<qint32>, pid);
    QFETCH(QString, name);
    QCOMPARE(announcement->port, port);
    QCOMPARE(announcement->protocol, protocol);
    QCOMPARE(announcement->pid, pid);
    QCOMPARE(announcement->name, name);
}

void AnnouncementTest::limitsUtf8Length()
{
    // The "pad" member is empty and goes last, so the text ends in ""} and inserting at size() - 2
    // puts characters between its quotes. A member the reader does not know does not stop it from
    // taking the text.
    const QString base = announcementText(u"\"pad\":\"\""_s);
    // "é" takes two UTF-8 bytes, so these texts are long in bytes but short in characters.
    QString exact = base;
    // Each é takes 2 bytes, so (4096 - n) / 2 of them fall one byte short when n is odd, and the
    // 'x' below makes up that byte.
    exact.insert(exact.size() - 2, QString((4096 - base.toUtf8().size()) / 2, u'é'));
    if (exact.toUtf8().size() < 4096) {
        exact.insert(exact.size() - 2, u'x');
    }
    QCOMPARE(exact.toUtf8().size(), 4096);
    // 4096 UTF-8 bytes are taken and 4097 are not: the limit counts bytes, not characters.
    QVERIFY(Announcement::fromJson(exact).has_value());

    QString over = exact;
    over.insert(over.size() - 2, u'x');
    QCOMPARE(over.toUtf8().size(), 4097);
    QVERIFY(!Announcement::fromJson(over).has_value());

    // Spaces before a valid text are allowed in JSON, so here only its 8 MiB of length can be what
    // turns it away.
    QVERIFY(!Announcement::fromJson(QString(8 * 1024 * 1024, u' ') + base).has_value());
}

void AnnouncementTest::makesFreshHexadecimalKeys()
{
    // Over 100 keys, each must match the form, and the set must end with 100 members, so no key
    // came twice.
    const QRegularExpression form(u"^[0-9a-f]{32}$"_s);
    QSet<QString> keys;
    for (int i = 0; i < 100; ++i) {
        const QString key = makeKey();
        QVERIFY2(form.match(key).hasMatch(), qPrintable(key));
        keys.insert(key);
    }
    QCOMPARE(keys.size(), 100);
}

QUORVEL_GUILESS_TEST_MAIN(AnnouncementTest)
#include "AnnouncementTest.moc"
