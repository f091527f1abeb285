/*
 * Checks the diagnostic report's text and its static helpers through Qt Test data-driven slots.
 * baseReport fixes the clock, version, location, home path and OS line, so each test sets only the
 * fields it varies. linesOf then cuts the text down to the lines under the header for comparison.
 * The date test swaps the default locale around one call to text() and puts it back before
 * comparing. The Linux-line test writes its inputs into a temporary directory, so the parsing
 * reads real files.
 */
#include "QuorvelOutside/DiagnosticReport.h"
#include "TestEntry.h"
#include "TestFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Quorvel;
using namespace Quorvel::TestFiles;

namespace {

// Fixed values keep text() stable between runs: the time is given in UTC, and location lies under
// homePath, so the App line can show it shortened, as "~/bin/quorvel" in lines_data.
DiagnosticReport baseReport()
{
    DiagnosticReport report;
    report.now = QDateTime(QDate(2026, 12, 10), QTime(17, 5), Qt::UTC);
    report.version = "1.2 (42)";
    report.location = "/home/alice/bin/quorvel";
    report.homePath = "/home/alice";
    report.osLine = "Linux: Debian GNU/Linux 12 (bookworm)";
    return report;
}

QStringList linesOf(const DiagnosticReport &report)
{
    QString text = report.text();
    // Returning a one-item marker list makes a missing final line feed fail the comparison visibly
    // instead of being hidden by split.
    if (!text.endsWith(u'\n'))
        return {"(no final line feed)"};
    // Chopping the final line feed keeps split from producing an empty last item; mid(2) then
    // drops the header line and the line after it, so expected lists start at the App line.
    text.chop(1);
    return text.split(u'\n').mid(2);
}

} // namespace

// The report's lines for each combination of roles and settings, and its two small helpers.
class DiagnosticReportTest : public QObject {
    Q_OBJECT

private slots:
    void lines_data()
    {
        QTest::addColumn<bool>("remote");
        QTest::addColumn<bool>("hosting");
        QTest::addColumn<bool>("editorOpen");
        QTest::addColumn<QStringList>("tail");

        // Every row begins with these: the App line, with the location shortened against homePath,
        // and then the OS line exactly as set.
        const QStringList head{"App: 1.2 (42), ~/bin/quorvel",
                               "Linux: Debian GNU/Linux 12 (bookworm)"};
        // baseReport sets none of the settings fields, so these two lines are what the report's
        // default field values produce; they come right after the Roles line.
        const QStringList settings{"Start at login: off", "Updates: checked automatically"};
        QTest::newRow("no roles") << false << false << false
                                  << head + QStringList{"Roles: none"} + settings;
        QTest::newRow("remote") << true << false << false
                                << head + QStringList{"Roles: remote"} + settings +
                                       QStringList{"", "Remote", "  Status: idle"};
        // Only hosting and editorOpen differ from the last row: an editor that is not open adds no
        // editor line under Host.
        QTest::newRow("host, editor never opened") << false << true << false
                                                   << head + QStringList{"Roles: host"} + settings +
                                                          QStringList{"", "Host", "  Hosting: on"};
        // With both roles, the role names join with " + " and the Remote section comes before
        // Host. A blank line opens each section, and section lines are indented by two spaces.
        QTest::newRow("both, editor open")
            << true << true << true
            << head + QStringList{"Roles: remote + host"} + settings +
                   QStringList{"",
                               "Remote",
                               "  Status: idle",
                               "",
                               "Host",
                               "  Hosting: on",
                               "  This computer's editor: open, can edit"};
    }

    void lines()
    {
        QFETCH(bool, remote);
        QFETCH(bool, hosting);
        QFETCH(bool, editorOpen);
        QFETCH(QStringList, tail);
        DiagnosticReport report = baseReport();
        report.remote = remote;
        report.hosting = hosting;
        if (remote)
            report.remoteLines = QStringList{"Status: idle"};
        if (hosting)
            report.hostLines = QStringList{"Hosting: on"};
        // An Editor value is set on every row, so rows without an editor line show that having the
        // value does not add the line by itself.
        report.editor = DiagnosticReport::Editor{editorOpen, true};
        QCOMPARE(linesOf(report), tail);
        // The header is checked only by its prefix because it ends in a date formatted in the
        // default locale; dateText checks that part.
        QVERIFY(report.text().startsWith("Quorvel diagnostic report, "));
    }

    void settingsLine()
    {
        DiagnosticReport report = baseReport();
        report.startsAtLogin = true;
        report.automaticallyChecks = false;
        report.getsTestBuilds = true;
        report.availableVersion = "1.3";
        // mid(3) skips the App, OS and Roles lines. The updates line joins the manual setting,
        // test builds and the available version with commas.
        QCOMPARE(
            linesOf(report).mid(3),
            (QStringList{"Start at login: on", "Updates: manual, test builds, 1.3 available"}));
    }

    void dateText_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("shown");
        // The same instant in three locales; each expected string keeps the seconds and the
        // locale's own order of day, month and year.
        QTest::newRow("United States") << "en_US"
                                       << "Dec 10, 2026 5:05:09 PM";
        QTest::newRow("Britain") << "en_GB"
                                 << "10 Dec 2026 17:05:09";
        QTest::newRow("Germany") << "de_DE"
                                 << "10. Dez. 2026 17:05:09";
    }

    // An abbreviated date and the time with seconds, in the locale's own order.
    void dateText()
    {
        QFETCH(QString, locale);
        QFETCH(QString, shown);
        // A nonzero seconds value makes it visible whether the seconds are printed.
        const QDateTime when(QDate(2026, 12, 10), QTime(17, 5, 9), Qt::UTC);
        QCOMPARE(DiagnosticReport::dateText(when, QLocale(locale)), shown);

        // The old default is kept so it can be restored before QCOMPARE. A failing compare returns
        // from the slot, and a default changed there would carry over into later tests.
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        DiagnosticReport report = baseReport();
        report.now = when;
        // text() takes no locale, so its first line, cut out here with section, shows the default
        // locale that was just set.
        const QString firstLine = report.text().section(u'\n', 0, 0);
        QLocale::setDefault(before);
        QCOMPARE(firstLine, "Quorvel diagnostic report, " + shown);
    }

    void homeRelative_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("shown");
        // The home path is replaced only at the start of the path and only on a component
        // boundary. The "a longer name" row shows the prefix must end at a slash, "twice" shows
        // only the leading match is replaced, a trailing slash on home is accepted, and root as
        // home shortens nothing.
        QTest::newRow("inside home") << "/home/al/bin/q"
                                     << "/home/al"
                                     << "~/bin/q";
        QTest::newRow("home itself") << "/home/al"
                                     << "/home/al"
                                     << "~";
        QTest::newRow("a longer name") << "/home/alice/bin/q"
                                       << "/home/al"
                                       << "/home/alice/bin/q";
        QTest::newRow("home later in the path") << "/opt/home/al/q"
                                                << "/home/al"
                                                << "/opt/home/al/q";
        QTest::newRow("twice") << "/home/al/home/al/q"
                               << "/home/al"
                               << "~/home/al/q";
        QTest::newRow("home with a slash") << "/home/al/q"
                                           << "/home/al/"
                                           << "~/q";
        QTest::newRow("root as home") << "/usr/bin/q"
                                      << "/"
                                      << "/usr/bin/q";
        QTest::newRow("outside home") << "/usr/bin/q"
                                      << "/home/al"
                                      << "/usr/bin/q";
    }

    void homeRelative()
    {
        QFETCH(QString, path);
        QFETCH(QString, home);
        QFETCH(QString, shown);
        QCOMPARE(DiagnosticReport::homeRelative(path, home), shown);
    }

    void linuxLine_data()
    {
        QTest::addColumn<QByteArray>("osRelease");
        QTest::addColumn<QByteArray>("product");
        QTest::addColumn<QString>("line");
        // PRETTY_NAME is read with double, single or no quotes. The model name is trimmed and
        // added after " on ", is dropped when blank, and NAME is used when PRETTY_NAME is missing.
        QTest::newRow("quoted name and a model")
            << QByteArray("NAME=\"Debian\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n")
            << QByteArray("ThinkPad X1\n")
            << "Linux: Debian GNU/Linux 12 (bookworm) on ThinkPad X1";
        QTest::newRow("unquoted, no model")
            << QByteArray("PRETTY_NAME=Arch Linux\n") << QByteArray() << "Linux: Arch Linux";
        QTest::newRow("blank model")
            << QByteArray("PRETTY_NAME='Fedora 40'\n") << QByteArray("  \n") << "Linux: Fedora 40";
        QTest::newRow("no pretty name")
            << QByteArray("NAME=x\n") << QByteArray("Box") << "Linux: x on Box";
    }

    void linuxLine()
    {
        QFETCH(QByteArray, osRelease);
        QFETCH(QByteArray, product);
        QFETCH(QString, line);
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("os-release"), osRelease));
        // product_name is written only when it has content, so the "unquoted, no model" row runs
        // against a missing file rather than an empty one.
        if (!product.isEmpty())
            QVERIFY(writeFile(dir.filePath("product_name"), product));
        QCOMPARE(
            DiagnosticReport::linuxLine(dir.filePath("os-release"), dir.filePath("product_name")),
            line);
    }
};

QUORVEL_GUILESS_TEST_MAIN(DiagnosticReportTest)
#include "DiagnosticReportTest.moc"
