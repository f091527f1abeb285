#include "TestEntry.h"
#include "TestFiles.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// Every test program that shows widgets starts through tests/support/WidgetTestMain.h, which
// installs the rules the program installs before any window is made. A program that made its
// QApplication itself, or through Qt's QTEST_MAIN, tested its windows under other rules than the
// program's: a fault the program's rules cause (a field that a reordered Tab chain left unable to
// take a click) passed there unseen.
class WidgetTestMainTest : public QObject {
    Q_OBJECT

private slots:
    void everyWidgetTestStartsUnderTheProgramsRules();
    void aTestStartedAnotherWayIsFound_data();
    void aTestStartedAnotherWayIsFound();
};

using Quorvel::TestFiles::readFile;
using Quorvel::TestFiles::sourcesUnder;
using Quorvel::TestFiles::writeFile;

namespace {

// The test sources under folder, relative to it, that make a QApplication other than through
// the one support that installs the program's rules.
QStringList startedAnotherWay(const QString &folder)
{
    static const QRegularExpression lineComment(QStringLiteral("//[^\n]*"));
    static const QRegularExpression ownApplication(
        QStringLiteral(R"(\bQTEST_MAIN\s*\(|\bQApplication\s+\w+\s*[({]|\bnew\s+QApplication\b)"));
    QStringList found;
    for (const QString &path : sourcesUnder(folder)) {
        // The support itself, and this test, whose table plants every way to start.
        if (path == QLatin1String("support/WidgetTestMain.h") ||
            path == QLatin1String("Build/WidgetTestMainTest.cpp"))
            continue;
        const QString text =
            QString::fromUtf8(readFile(QDir(folder).filePath(path))).remove(lineComment);
        if (text.contains(ownApplication))
            found.append(path);
    }
    return found;
}

} // namespace

void WidgetTestMainTest::everyWidgetTestStartsUnderTheProgramsRules()
{
    const QString tests = qEnvironmentVariable("QUORVEL_SOURCE_DIR") + QStringLiteral("/tests");
    QVERIFY(QDir(tests).exists(QStringLiteral("support/WidgetTestMain.h")));
    const QStringList found = startedAnotherWay(tests);
    QVERIFY2(found.isEmpty(),
             qPrintable(QStringLiteral("Start these through QUORVEL_WIDGET_TEST_MAIN or "
                                       "Testing::widgetTestMain: ") +
                        found.join(QStringLiteral(", "))));
}

void WidgetTestMainTest::aTestStartedAnotherWayIsFound_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<bool>("found");
    QTest::newRow("Qt's test main") << QByteArray("QTEST_MAIN(SomeTest)\n") << true;
    QTest::newRow("an application of its own")
        << QByteArray("int main(int argc, char *argv[])\n{\n    QApplication app(argc, argv);\n")
        << true;
    QTest::newRow("braces") << QByteArray("    QApplication application{argc, argv};\n") << true;
    QTest::newRow("made with new")
        << QByteArray("auto *app = new QApplication(argc, argv);\n") << true;
    QTest::newRow("the support's main")
        << QByteArray("QUORVEL_WIDGET_TEST_MAIN(SomeTest)\n") << false;
    QTest::newRow("a test without widgets")
        << QByteArray("QUORVEL_GUILESS_TEST_MAIN(SomeTest)\n") << false;
    QTest::newRow("Qt Gui alone") << QByteArray("    QGuiApplication application(argc, argv);\n")
                                  << false;
    QTest::newRow("the application's functions")
        << QByteArray("    QApplication::setPalette(palette);\n") << false;
    QTest::newRow("named in a comment") << QByteArray("// not QTEST_MAIN(SomeTest)\n") << false;
}

void WidgetTestMainTest::aTestStartedAnotherWayIsFound()
{
    QFETCH(QByteArray, source);
    QFETCH(bool, found);
    QTemporaryDir tests;
    QVERIFY(tests.isValid());
    QVERIFY(writeFile(tests.filePath(QStringLiteral("support/WidgetTestMain.h")),
                      "QApplication application(argc, argv);\n"));
    QVERIFY(writeFile(tests.filePath(QStringLiteral("Views/SomeTest.cpp")), source));
    QCOMPARE(startedAnotherWay(tests.path()),
             found ? QStringList{QStringLiteral("Views/SomeTest.cpp")} : QStringList());
}

QUORVEL_GUILESS_TEST_MAIN(WidgetTestMainTest)
#include "WidgetTestMainTest.moc"
