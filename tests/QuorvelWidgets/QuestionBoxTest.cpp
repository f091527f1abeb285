/*
 * Checks that a question box from QuestionBox::make shows the caller's main and informative text
 * exactly as given, in plain-text labels that fit inside the box. Each data row supplies one kind
 * of hard input: markup, a very long title and host name, or a single 200-letter word. The test
 * shows the box, checks every visible label, then passes the box to TextWalk::faults.
 */
#include "QuorvelWidgets/QuestionBox.h"
#include "QuorvelWidgets/PlainLabel.h"

#include "TextWalk.h"
#include "WidgetTestMain.h"

#include <QLabel>
#include <QTest>

using namespace Quorvel;

namespace {

// As wide as a host's name can be, in wide letters.
const QString widestHostName = QStringLiteral("WWWWMMMM") + QStringLiteral("WM").repeated(27) + "0";
// Tags and an entity: a plain-text label keeps them as characters, so the shown string must equal
// the one passed in.
const QString markup = QStringLiteral("<b>B</b>&amp;<i>i</i>");

} // namespace

// A question that names outside things shows them whole and as typed, however long and whatever
// they look like.
class QuestionBoxTest : public QObject {
    Q_OBJECT

private slots:
    void showsOutsideTextWholeAndAsTyped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("informative");
        const QString title =
            QStringLiteral("WWWWMMMM Failing Action With A Very Long Title For The Studio W");
        QTest::addRow("markup in a name")
            << QStringLiteral("Quit and lose your unsaved changes?")
            << "Your change to the actions on " + markup + " isn't saved.";
        QTest::addRow("long title and host")
            << QStringLiteral("Run \u201C%1\u201D on %2?").arg(title, widestHostName)
            << QStringLiteral("A link asked to run \u201C%1\u201D on %2, but the desktop didn't "
                              "say which app opened it, so Quorvel asks each time.")
                   .arg(title, widestHostName);
        // One unbroken word of 200 letters gives the label no place to wrap, yet it must still fit
        // inside the box.
        QTest::addRow("word of 200 letters")
            << QStringLiteral("Run \u201C%1\u201D?").arg(QStringLiteral("MW").repeated(100))
            << QStringLiteral("A link asked to run \u201C%1\u201D.")
                   .arg(QStringLiteral("MW").repeated(100));
    }

    void showsOutsideTextWholeAndAsTyped()
    {
        QFETCH(QString, text);
        QFETCH(QString, informative);
        const std::unique_ptr<QMessageBox> box(
            QuestionBox::make(QMessageBox::Question, QStringLiteral("Quorvel"), text, informative));
        box->addButton(QMessageBox::Cancel);
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));

        QStringList shown;
        for (QLabel *label : box->findChildren<QLabel *>()) {
            // Labels that are empty or hidden show nothing, so only labels that show text are
            // checked.
            if (label->text().isEmpty() || !label->isVisible())
                continue;
            QCOMPARE(label->textFormat(), Qt::PlainText);
            // The label's rectangle, mapped from its own origin into the box's coordinates, must
            // lie wholly within the box.
            QVERIFY2(box->rect().contains(QRect(label->mapTo(box.get(), QPoint()), label->size())),
                     qPrintable(label->text()));
            // When the label is a PlainLabel, its text is read through PlainLabel's own text().
            shown << (qobject_cast<PlainLabel *>(label) ? qobject_cast<PlainLabel *>(label)->text()
                                                        : label->text());
        }
        // Both strings must appear whole among the shown texts; on failure the joined list is
        // printed.
        QVERIFY2(shown.contains(text) && shown.contains(informative), qPrintable(shown.join('|')));
        QCOMPARE(box->text(), text);
        QCOMPARE(box->informativeText(), informative);
        const QStringList faults = TextWalk::faults(box.get());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }
};

QUORVEL_WIDGET_TEST_MAIN(QuestionBoxTest)
#include "QuestionBoxTest.moc"
