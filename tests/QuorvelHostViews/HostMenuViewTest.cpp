/*
 * Widget tests for the pairing code view, the deck editing view and the host menu view, each built
 * over a host that GallerySession starts with the studio deck. Most checks read the views' state
 * through accessors such as shownCode, showsConfirmation and keptAsideNotice; actual widgets are
 * examined only where layout, clicks or text format are the point. UnwritableDataFolder makes
 * saving a new pairing code fail while it lives. KeptAside is a shared instance, so the test that
 * notes entries in it clears it both before and after.
 */
#include "QuorvelHostViews/HostMenuView.h"
#include "Platform/Files/KeptAside.h"
#include "QuorvelGallerySupport/GalleryDecks.h"
#include "QuorvelGallerySupport/GallerySession.h"
#include "QuorvelHostKit/Service/HostCoordinator.h"
#include "QuorvelHostKit/Service/HostSettings.h"
#include "QuorvelHostKit/Service/HostTokenStore.h"
#include "QuorvelHostViews/DeckEditingView.h"
#include "QuorvelHostViews/HostControlRow.h"
#include "QuorvelHostViews/PairingCodeView.h"

#include "WidgetTestMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Quorvel;

namespace {

// The deck's status checks run on loopback shells in milliseconds; room for a slow machine.
constexpr int answerLimitMs = 15000;

// Points the data folder below a regular file for as long as it lives, so no new pairing code
// can be saved (this holds for root too, which ignores folder permissions).
class UnwritableDataFolder {
public:
    // Remembers the current XDG_DATA_HOME so the destructor can put it back.
    UnwritableDataFolder() : m_previous(qgetenv("XDG_DATA_HOME"))
    {
        // Opening the file for writing creates it as an empty regular file; the data folder is
        // then set to a path below it, which cannot be created because its parent is a file.
        QFile blocker(m_dir.filePath(QStringLiteral("file")));
        blocker.open(QIODevice::WriteOnly);
        qputenv("XDG_DATA_HOME", QFile::encodeName(blocker.fileName() + QStringLiteral("/data")));
    }
    ~UnwritableDataFolder() { qputenv("XDG_DATA_HOME", m_previous); }

private:
    // The temporary folder, together with the blocking file inside it, is removed when the object
    // is destroyed.
    QTemporaryDir m_dir;
    QByteArray m_previous;
};

} // namespace

class HostMenuViewTest : public QObject {
    Q_OBJECT
private slots:
    void copyWhileHiddenGivesTheDashedCode();
    void setByEnvironmentOnlyForTheCodeInForce_data();
    void setByEnvironmentOnlyForTheCodeInForce();
    void codeShrinksToFitItsLine();
    void newCodeShowsAtOnce();
    void newCodeThatCouldNotBeSavedSaysSo();
    void codeFilesKeptAsideAreToldInTheBlock();
    void editingSwitchWritesTheSettingAndRereadsIt();
    void panelShowsOutsideTextAsText();
};

void HostMenuViewTest::copyWhileHiddenGivesTheDashedCode()
{
    GallerySession session;
    GalleryHost *host = session.startHost(GalleryDecks::studio());
    QVERIFY(host);
    PairingCodeView view(&host->coordinator(), &host->coordinator().pairingCode());
    QVERIFY(!view.revealed());
    // Hidden, the code shows as 14 bullets, so the display does not reveal its length.
    QCOMPARE(view.shownCode(), QString(14, QChar(0x2022)));
    // Copying does not need the code to be shown: the clipboard receives the dashed display form
    // and the code stays hidden.
    view.copy();
    const QString display = host->coordinator().pairingCode().token().displayText();
    QVERIFY(display.contains(QLatin1Char('-')));
    QCOMPARE(QGuiApplication::clipboard()->text(), display);
    QVERIFY(!view.revealed());
    view.toggleRevealed();
    QCOMPARE(view.shownCode(), display);
    view.toggleRevealed();
    QVERIFY(!view.revealed());
}

void HostMenuViewTest::setByEnvironmentOnlyForTheCodeInForce_data()
{
    QTest::addColumn<QString>("environment");
    QTest::addColumn<bool>("rotateFirst");
    QTest::addColumn<bool>("setByEnvironment");
    // A code that the parser accepts, used for the rows where the environment variable is meant to
    // decide.
    const QString valid = QStringLiteral("HX7K-M2QP-9RTW-4VBN-C8JD-F3YE");
    QTest::newRow("valid") << valid << false << true;
    QTest::newRow("empty") << QString() << false << false;
    QTest::newRow("invalid") << QStringLiteral("not a code") << false << false;
    // Another part of the application made a new code: the variable no longer decides it.
    QTest::newRow("valid, replaced since") << valid << true << false;
}

void HostMenuViewTest::setByEnvironmentOnlyForTheCodeInForce()
{
    QFETCH(QString, environment);
    QFETCH(bool, rotateFirst);
    QFETCH(bool, setByEnvironment);
    GallerySession session;
    // The value is passed as the pairing-code environment variable of the host being started.
    GalleryHost *host = session.startHost(GalleryDecks::studio(), environment);
    QVERIFY(host);
    // Rotating replaces the code taken from the variable, so the view must stop saying that the
    // variable set it.
    if (rotateFirst)
        host->coordinator().rotatePairingCode();
    PairingCodeView view(&host->coordinator(), &host->coordinator().pairingCode());
    QCOMPARE(view.showsSetByEnvironment(), setByEnvironment);
    // While the variable decides the code, the view offers no new one.
    QCOMPARE(view.offersNewCode(), !setByEnvironment);
    // While the variable decides, no confirmation appears either.
    view.askToRotate();
    QCOMPARE(view.showsConfirmation(), !setByEnvironment);
}

void HostMenuViewTest::codeShrinksToFitItsLine()
{
    GallerySession session;
    GalleryHost *host = session.startHost(GalleryDecks::studio());
    QVERIFY(host);
    // The second argument is true here, which gives the window form that has a quit button.
    HostMenuView panel(host->coordinator().parts(), true);
    PairingCodeView *view = panel.pairingCodeView();
    view->toggleRevealed();
    // Lays the panel out at its size hint, so the code label gets its real width.
    panel.adjustSize();
    QLabel *code = nullptr;
    // The code label is found by its text, because the view has no accessor for it.
    for (QLabel *label : view->findChildren<QLabel *>()) {
        if (label->text() == view->shownCode())
            code = label;
    }
    QVERIFY(code);
    // Drawn without being shown, as the gallery does.
    const QPixmap drawn = panel.grab();
    QVERIFY(!drawn.isNull());
    const QFontMetrics metrics(code->font());
    // The code's width in the label's own font must fit within the label's width.
    QVERIFY(metrics.horizontalAdvance(code->text()) <= code->width());
}

void HostMenuViewTest::newCodeShowsAtOnce()
{
    GallerySession session;
    GalleryHost *host = session.startHost(GalleryDecks::studio());
    QVERIFY(host);
    const PairingToken before = host->coordinator().pairingCode().token();
    PairingCodeView view(&host->coordinator(), &host->coordinator().pairingCode());
    // Asking only shows the confirmation and hides the offer; cancelling leaves the token
    // unchanged.
    view.askToRotate();
    QVERIFY(view.showsConfirmation());
    QVERIFY(!view.offersNewCode());
    view.cancelRotate();
    QVERIFY(!view.showsConfirmation());
    QCOMPARE(host->coordinator().pairingCode().token(), before);

    view.askToRotate();
    // Confirming replaces the token and reveals the new one at once, with no unsaved warning
    // because the save succeeded.
    view.rotate();
    QVERIFY(host->coordinator().pairingCode().token() != before);
    QVERIFY(view.revealed());
    QVERIFY(!view.showsConfirmation());
    QCOMPARE(view.shownCode(), host->coordinator().pairingCode().token().displayText());
    QVERIFY(!view.showsUnsavedWarning());
}

void HostMenuViewTest::newCodeThatCouldNotBeSavedSaysSo()
{
    GallerySession session;
    GalleryHost *host = session.startHost(GalleryDecks::studio());
    QVERIFY(host);
    PairingCodeView view(&host->coordinator(), &host->coordinator().pairingCode());
    QVERIFY(!view.showsUnsavedWarning());
    {
        // Leaving the block restores XDG_DATA_HOME, so the next rotation can save again.
        UnwritableDataFolder unwritable;
        // rotatePairingCode returns false when the new code cannot be saved, and the code then
        // counts as not saved.
        QVERIFY(!host->coordinator().rotatePairingCode());
    }
    QVERIFY(!host->coordinator().pairingCode().saved());
    QVERIFY(view.showsUnsavedWarning());
    // The next code that reaches the file is lasting again.
    view.askToRotate();
    view.rotate();
    QVERIFY(host->coordinator().pairingCode().saved());
    QVERIFY(!view.showsUnsavedWarning());
}

// The code and id files kept aside while the block is open (a note after the code, a folder in
// the id file's place): the block says where each went, why, and how the devices paired before
// are reached again; the log alone reached few users.
void HostMenuViewTest::codeFilesKeptAsideAreToldInTheBlock()
{
    GallerySession session;
    GalleryHost *host = session.startHost(GalleryDecks::studio());
    QVERIFY(host);
    // Entries noted by other code are cleared first, and the scope guard clears this test's
    // entries on every way out of the test.
    KeptAside::instance().clear();
    const auto forget = qScopeGuard([] { KeptAside::instance().clear(); });
    const HostParts parts = host->coordinator().parts();
    PairingCodeView view(parts.front, parts.pairingCode);
    QCOMPARE(view.keptAsideNotice(), QString());

    const QString token = HostTokenStore::tokenFilePath();
    // note records the original path, the path the file was kept under, and the reason; the notice
    // shows both paths relative to ~.
    KeptAside::instance().note(token, token + QStringLiteral(".unusable-20261213T091502Z"),
                               QStringLiteral("not exactly one pairing code"));
    QCOMPARE(view.keptAsideNotice(),
             QStringLiteral("Quorvel couldn't read its pairing code file as it was (not exactly "
                            "one pairing code) and kept it as ~/.local/share/Quorvel/"
                            "pairing-token.unusable-20261213T091502Z. This is a new code: devices "
                            "paired before need it, unless you put the old code back in "
                            "~/.local/share/Quorvel/pairing-token and restart Quorvel."));

    const QString id = HostTokenStore::hostIDFilePath();
    KeptAside::instance().note(id, id + QStringLiteral(".unusable-20261213T091502Z"),
                               QStringLiteral("a folder, not a file"));
    // The notice for the id file comes after the pairing code's notice, on a line of its own.
    QVERIFY2(view.keptAsideNotice().endsWith(
                 QStringLiteral("\nQuorvel couldn't read its host id file as it was (a folder, "
                                "not a file) and kept it as ~/.local/share/Quorvel/"
                                "host-id.unusable-20261213T091502Z. Devices paired before take "
                                "this computer for a new one and ask for its code, unless you put "
                                "the old id back in ~/.local/share/Quorvel/host-id and restart "
                                "Quorvel.")),
             qPrintable(view.keptAsideNotice()));
}

void HostMenuViewTest::editingSwitchWritesTheSettingAndRereadsIt()
{
    GallerySession session;
    GalleryHost *host = session.startHost(GalleryDecks::studio());
    QVERIFY(host);
    DeckEditingView view(&host->coordinator().editingSetting(), &host->coordinator().deckInForce());
    // WA_DontShowOnScreen lets show() run the view's show handling without a window appearing.
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    QVERIFY(!view.editingSwitch()->isChecked());
    // A real click on the switch writes the setting through the coordinator.
    QTest::mouseClick(view.editingSwitch(), Qt::LeftButton);
    QVERIFY(host->coordinator().editingSetting().allowed());
    QCOMPARE(view.explanation(),
             QStringLiteral("Paired devices can change what this computer runs."));
    {
        // Closing this QSettings at the end of the block writes the changed value to the file
        // before the view reads it again.
        QSettings stored(HostSettings::filePath(), QSettings::IniFormat);
        QCOMPARE(stored.value(QLatin1String(HostEditingSetting::settingKey)).toBool(), true);
        // A user turns it off from outside the application.
        stored.setValue(QLatin1String(HostEditingSetting::settingKey), false);
    }
    // Hiding and showing the view again makes it read the setting from the file anew.
    view.hide();
    view.show();
    QVERIFY(!view.editingSwitch()->isChecked());
    QVERIFY(!host->coordinator().editingSetting().allowed());
    QCOMPARE(view.explanation(),
             QStringLiteral("Only edits made on this computer (deck.json) apply."));
}

void HostMenuViewTest::panelShowsOutsideTextAsText()
{
    Deck deck = GalleryDecks::studio();
    // Markup in the deck name must appear as literal text.
    deck.deckName = QStringLiteral("<h1>Studio</h1>");
    GallerySession session;
    GalleryHost *host = session.startHost(deck);
    QVERIFY(host);
    HostCoordinator &coordinator = host->coordinator();
    // Waits, up to answerLimitMs, for the uptime status check to report, so the rows are built
    // with a state.
    QTRY_VERIFY_WITH_TIMEOUT(
        coordinator.deckInForce().latestStates().contains(QStringLiteral("uptime")), answerLimitMs);
    HostMenuView view(coordinator.parts(), false);
    QCOMPARE(view.deckTitle(), QStringLiteral("<h1>Studio</h1>"));
    // An escape sequence, the U+202E character, and a CR LF line break.
    deck.deckName = QStringLiteral("\u001B[31mStudio\u202Eslortnoc\r\nat night");
    coordinator.deckInForce().apply(deck);
    // Control characters are shown as <U+XXXX> and the CR LF pair becomes a single space.
    QTRY_COMPARE(view.deckTitle(), QStringLiteral("<U+001B>[31mStudio<U+202E>slortnoc at night"));
    QCOMPARE(view.clientCountText(), QStringLiteral("0 client(s) connected"));
    // The panel form, built with false, has no quit button.
    QVERIFY(!view.quitButton());
    // One row for each control in the deck.
    QCOMPARE(view.rows().size(), qsizetype(deck.controls.size()));
    bool sawMarkup = false;
    for (HostControlRow *row : view.rows()) {
        if (row->control().id == QStringLiteral("markup")) {
            QCOMPARE(row->title(), QStringLiteral("<b>Bold</b> & <i>plain</i>"));
            sawMarkup = true;
        }
    }
    QVERIFY(sawMarkup);
    // Every label that has text is set to plain text, so markup from the deck can never be
    // rendered.
    for (QLabel *label : view.findChildren<QLabel *>()) {
        if (!label->text().isEmpty())
            QCOMPARE(label->textFormat(), Qt::PlainText);
    }
    QVERIFY(view.actionsFileText().endsWith(QStringLiteral("deck.json")));

    // The window form, built with true, adds a quit button.
    HostMenuView window(coordinator.parts(), true);
    QVERIFY(window.quitButton());
    QSignalSpy quit(&window, &HostMenuView::quitRequested);
    window.quitButton()->click();
    QCOMPARE(quit.size(), 1);
    // A click on quit emits quitRequested once and stops the coordinator before click() returns.
    QVERIFY(!coordinator.running());
}

QUORVEL_WIDGET_TEST_MAIN(HostMenuViewTest)

#include "HostMenuViewTest.moc"
