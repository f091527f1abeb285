#include "Platform/Files/SettingsSwitch.h"
#include "Platform/Files/SettingsFile.h"
#include "TestEntry.h"

#include "LogCapture.h"
#include "TestFiles.h"

#include <QDir>
#include <QTest>

#include <optional>

using namespace Quorvel;
using namespace Quorvel::TestFiles;

namespace {

const QString key = QStringLiteral("someSwitch");

bool writeSettingsText(const QByteArray &text)
{
    return QDir().mkpath(SettingsFile::folderPath()) && writeFile(SettingsFile::filePath(), text);
}

} // namespace

// Switches in the settings file as a user or a script leaves them: only true/1 and false/0 count
// as on and off; anything else is the choice that does less, is logged with what the program
// does, and stays in the file as it was.
class SettingsSwitchTest : public QObject {
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void readsTheFileAsWritten_data();
    void readsTheFileAsWritten();
    void aValueNotUnderstoodIsToldOnce();
};

void SettingsSwitchTest::parse_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<std::optional<bool>>("meaning");
    const std::optional<bool> none;
    QTest::newRow("bool true") << QVariant(true) << std::optional(true);
    QTest::newRow("bool false") << QVariant(false) << std::optional(false);
    QTest::newRow("text true") << QVariant(QStringLiteral("true")) << std::optional(true);
    QTest::newRow("text TRUE") << QVariant(QStringLiteral("TRUE")) << std::optional(true);
    QTest::newRow("text False") << QVariant(QStringLiteral("False")) << std::optional(false);
    QTest::newRow("text 1") << QVariant(QStringLiteral("1")) << std::optional(true);
    QTest::newRow("text 0") << QVariant(QStringLiteral("0")) << std::optional(false);
    QTest::newRow("bytes true") << QVariant(QByteArray("true")) << std::optional(true);
    QTest::newRow("number one") << QVariant(1) << std::optional(true);
    QTest::newRow("number zero") << QVariant(0) << std::optional(false);
    QTest::newRow("large number one") << QVariant(qulonglong(1)) << std::optional(true);
    // Qt's own reading took each of these as true.
    QTest::newRow("off") << QVariant(QStringLiteral("off")) << none;
    QTest::newRow("no") << QVariant(QStringLiteral("no")) << none;
    QTest::newRow("maybe") << QVariant(QStringLiteral("maybe")) << none;
    QTest::newRow("yes") << QVariant(QStringLiteral("yes")) << none;
    QTest::newRow("on") << QVariant(QStringLiteral("on")) << none;
    QTest::newRow("numeric text") << QVariant(QStringLiteral("2")) << none;
    QTest::newRow("padded") << QVariant(QStringLiteral(" true")) << none;
    QTest::newRow("empty") << QVariant(QString()) << none;
    QTest::newRow("number two") << QVariant(2) << none;
    QTest::newRow("fraction") << QVariant(1.0) << none;
    QTest::newRow("list") << QVariant(QStringList{QStringLiteral("true")}) << none;
    QTest::newRow("absent") << QVariant() << none;
}

void SettingsSwitchTest::parse()
{
    QFETCH(QVariant, value);
    QTEST(SettingsSwitch::parse(value), "meaning");
}

void SettingsSwitchTest::readsTheFileAsWritten_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("whenAbsent");
    QTest::addColumn<bool>("doesLess");
    QTest::addColumn<bool>("read");
    QTest::addColumn<bool>("told");

    const QByteArray on = "[General]\nsomeSwitch=TRUE\n";
    const QByteArray off = "[General]\nsomeSwitch=0\n";
    const QByteArray word = "[General]\nsomeSwitch=off\n";
    const QByteArray otherWord = "[General]\nsomeSwitch=yes\n";
    const QByteArray empty = "[General]\nsomeSwitch=\n";
    const QByteArray list = "[General]\nsomeSwitch=true, false\n";
    const QByteArray hidden = "[General]\nsomeSwitch=\"tr\\x200eue\"\n";
    QTest::newRow("absent, default on") << QByteArray() << true << false << true << false;
    QTest::newRow("absent, default off") << QByteArray() << false << true << false << false;
    QTest::newRow("on in capitals") << on << false << false << true << false;
    QTest::newRow("off as a number") << off << true << true << false << false;
    // Before, a value not understood counted as the default: automatic update checks
    // ("Quorvel.updates.automatic=off", default on) kept running.
    QTest::newRow("a word, default on, off does less") << word << true << false << false << true;
    // And the migration's mark ("=yes", default off) copied the earlier settings again.
    QTest::newRow("a word, default off, on does less")
        << otherWord << false << true << true << true;
    QTest::newRow("empty, default on") << empty << true << false << false << true;
    QTest::newRow("a list") << list << true << false << false << true;
    QTest::newRow("a hidden character") << hidden << true << false << false << true;
}

// The value read is the choice that does less whenever the value is not understood, whatever the
// default, and the log says what the program does.
void SettingsSwitchTest::readsTheFileAsWritten()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, whenAbsent);
    QFETCH(bool, doesLess);
    QFETCH(bool, read);
    QFETCH(bool, told);
    QFile::remove(SettingsFile::filePath());
    if (!text.isEmpty())
        QVERIFY(writeSettingsText(text));
    const SettingsSwitch::Switch which{key, whenAbsent, doesLess, QStringLiteral("does the thing"),
                                       QStringLiteral("leaves the thing undone")};

    LogCapture log;
    QCOMPARE(SettingsSwitch::read(*SettingsFile::open(), which), read);
    // The line names the value, with its hidden characters written out, and what is done.
    QCOMPARE(log.mentions(QStringLiteral("The setting someSwitch holds")), told);
    if (told)
        QVERIFY2(log.mentions(QStringLiteral(": Quorvel ") + which.doing(doesLess) +
                              QStringLiteral(", and leaves the value as it is")),
                 qPrintable(log.lines().join(u'\n')));
    if (text.contains("\\x200e"))
        QVERIFY2(log.mentions(QStringLiteral("tr\\u{200E}ue")),
                 qPrintable(log.lines().join(u'\n')));
    // Reading wrote nothing: the file holds what the user left there, byte for byte.
    QCOMPARE(QFile::exists(SettingsFile::filePath()), !text.isEmpty());
    QCOMPARE(readFile(SettingsFile::filePath()), text);
}

void SettingsSwitchTest::aValueNotUnderstoodIsToldOnce()
{
    const SettingsSwitch::Switch which{key, false, false, QStringLiteral("does"),
                                       QStringLiteral("doesn't")};
    const auto told = [&which](const QByteArray &text) {
        [&] { QVERIFY(writeSettingsText(text)); }();
        LogCapture log;
        for (int read = 0; read < 3; ++read)
            SettingsSwitch::read(*SettingsFile::open(), which);
        return int(std::count_if(log.lines().cbegin(), log.lines().cend(),
                                 [](const QString &line) { return line.contains(key); }));
    };
    QCOMPARE(told("[General]\nsomeSwitch=maybe\n"), 1);
    QCOMPARE(told("[General]\nsomeSwitch=maybe\n"), 0);
    QCOMPARE(told("[General]\nsomeSwitch=no\n"), 1);
    // Understood in between: the same wrong value later is told again.
    QCOMPARE(told("[General]\nsomeSwitch=false\n"), 0);
    QCOMPARE(told("[General]\nsomeSwitch=no\n"), 1);
}

QUORVEL_GUILESS_TEST_MAIN(SettingsSwitchTest)
#include "SettingsSwitchTest.moc"
