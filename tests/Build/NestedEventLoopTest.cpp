#include "TestEntry.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// No part of the program runs an event loop of its own outside main(): no menu or dialog opened
// with exec(), no QMessageBox, QInputDialog or QFileDialog asked through its static helpers, no
// QEventLoop, no processEvents(). While such a loop runs, any signal may make a page again and
// delete the widget whose function still runs below it on the stack: a host row's menu, opened
// with QMenu::exec on a stack menu while a status change made the set-up page again, aborted the
// program with a double free. Menus and questions open with popup() or open() and answer through
// signals.
class NestedEventLoopTest : public QObject {
    Q_OBJECT

private slots:
    void noPartOfTheProgramRunsALoopOfItsOwn();
    void aLoopOfItsOwnIsFound_data();
    void aLoopOfItsOwnIsFound();
};

using Quorvel::TestFiles::codeOf;
using Quorvel::TestFiles::sourcesUnder;
using Quorvel::TestFiles::writeFile;

namespace {

// Each source under folder, relative to it, with the first line that starts a loop of its own.
// The programs' main() files run the application's loop; the gallery's pages wait for their
// states as a test does and are no part of the program.
QStringList loopsOfTheirOwn(const QString &folder)
{
    static const QRegularExpression loop(QStringLiteral(
        R"(\bexec\s*\(|\bQEventLoop\b|\bprocessEvents\s*\()"
        R"(|\bQMessageBox\s*::\s*(question|warning|information|critical|about|aboutQt)\s*\()"
        R"(|\bQ(InputDialog|FileDialog|ColorDialog|FontDialog)\s*::\s*get\w*\s*\()"));
    QStringList found;
    for (const QString &path : sourcesUnder(folder)) {
        if (QFileInfo(path).fileName() == QLatin1String("main.cpp") ||
            path.startsWith(QLatin1String("QuorvelGallery")))
            continue;
        const std::optional<QString> code = codeOf(folder, path);
        if (!code) {
            found.append(path + QStringLiteral(": unreadable"));
            continue;
        }
        const QString &text = *code;
        const QRegularExpressionMatch hit = loop.match(text);
        if (hit.hasMatch()) {
            const qsizetype line = text.left(hit.capturedStart()).count(u'\n') + 1;
            found.append(QStringLiteral("%1:%2: %3").arg(path).arg(line).arg(hit.captured()));
        }
    }
    return found;
}

} // namespace

void NestedEventLoopTest::noPartOfTheProgramRunsALoopOfItsOwn()
{
    const QString sources = qEnvironmentVariable("QUORVEL_SOURCE_DIR") + QStringLiteral("/src");
    QVERIFY(QDir(sources).exists(QStringLiteral("Quorvel/main.cpp")));
    const QStringList found = loopsOfTheirOwn(sources);
    QVERIFY2(found.isEmpty(),
             qPrintable(QStringLiteral("Open menus with popup() and dialogs with open(), and "
                                       "answer through their signals: ") +
                        found.join(QStringLiteral("; "))));
}

void NestedEventLoopTest::aLoopOfItsOwnIsFound_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<bool>("found");
    const QString view = QStringLiteral("QuorvelClientViews/SomeView.cpp");
    QTest::newRow("a menu on the stack")
        << view << QByteArray("    QMenu menu(this); menu.exec(where);\n") << true;
    QTest::newRow("a menu made with new")
        << view << QByteArray("    menu->exec(QCursor::pos());\n") << true;
    QTest::newRow("Qt's static menu")
        << view << QByteArray("QMenu::exec(actions, where);\n") << true;
    QTest::newRow("a dialog") << view << QByteArray("    if (dialog.exec() == 1)\n") << true;
    QTest::newRow("a message box's helper")
        << view << QByteArray("QMessageBox::question(this, title, text);\n") << true;
    QTest::newRow("a warning") << view << QByteArray("QMessageBox::warning(this, a, b);\n") << true;
    QTest::newRow("a file dialog's helper")
        << view << QByteArray("QFileDialog::getOpenFileName(this);\n") << true;
    QTest::newRow("an input dialog's helper")
        << view << QByteArray("QInputDialog::getText(this, a, b);\n") << true;
    QTest::newRow("an event loop") << view << QByteArray("    QEventLoop loop;\n") << true;
    QTest::newRow("pending events handled")
        << view << QByteArray("QCoreApplication::processEvents();\n") << true;
    QTest::newRow("a drag") << view << QByteArray("drag->exec(Qt::CopyAction);\n") << true;
    QTest::newRow("in a header") << QStringLiteral("QuorvelWidgets/Some.h")
                                 << QByteArray("inline void f() { menu.exec(); }\n") << true;
    QTest::newRow("a menu opened as a popup")
        << view << QByteArray("    menu->popup(where);\n") << false;
    QTest::newRow("a dialog opened") << view << QByteArray("    dialog->open();\n") << false;
    QTest::newRow("a message box built")
        << view << QByteArray("auto *box = new QMessageBox(this);\n") << false;
    QTest::newRow("the program's own loop") << QStringLiteral("Quorvel/main.cpp")
                                            << QByteArray("return application.exec();\n") << false;
    QTest::newRow("a gallery page waiting as a test does")
        << QStringLiteral("QuorvelGalleryPages/GallerySomePages.cpp")
        << QByteArray("QCoreApplication::processEvents();\n") << false;
    QTest::newRow("named in a comment")
        << view << QByteArray("// never menu.exec(where)\n/* nor QEventLoop */\n") << false;
    QTest::newRow("a word that only starts the same")
        << view << QByteArray("QProcess::execute(program);\nexecuteLater();\n") << false;
}

void NestedEventLoopTest::aLoopOfItsOwnIsFound()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, source);
    QFETCH(bool, found);
    QTemporaryDir sources;
    QVERIFY(sources.isValid());
    QVERIFY(writeFile(sources.filePath(path), QByteArray("// Some file.\n\n") + source));
    const QStringList loops = loopsOfTheirOwn(sources.path());
    QCOMPARE(loops.size(), found ? 1 : 0);
    if (found)
        QVERIFY2(loops.constFirst().startsWith(path + QStringLiteral(":3: ")),
                 qPrintable(loops.constFirst()));
}

QUORVEL_GUILESS_TEST_MAIN(NestedEventLoopTest)
#include "NestedEventLoopTest.moc"
