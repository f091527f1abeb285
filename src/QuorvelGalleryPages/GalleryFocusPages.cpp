// Controls as the keyboard finds them, a state a still picture of a view does not reach: a
// prominent button, the add-action sheet's default button and app list, the deck editor's chips,
// the set-up window's and the approval alert's default buttons, each on a light and on a dark
// desktop, with the ring the program shows in every window.

#include "QuorvelClientUI/Editor/DeckEditorModel.h"
#include "QuorvelClientUI/Editor/ScriptedEditorClient.h"
#include "QuorvelEditorViews/AddActionSheet.h"
#include "QuorvelEditorViews/CatalogPicker.h"
#include "QuorvelEditorViews/ControlCard.h"
#include "QuorvelEditorViews/DeckEditorView.h"
#include "QuorvelEditorViews/FixedLiveStates.h"
#include "QuorvelEditorViews/PickerRow.h"
#include "QuorvelGalleryPages/GalleryApp.h"
#include "QuorvelGallerySupport/GalleryDecks.h"
#include "QuorvelGallerySupport/GalleryRegistry.h"
#include "QuorvelGallerySupport/GallerySession.h"
#include "QuorvelOutside/LinkApprovalAlert.h"
#include "QuorvelSetup/OnboardingWindow.h"
#include "QuorvelWidgets/ProminentButton.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTest>

namespace Quorvel {

namespace {

// Breeze Dark's window, text and accent: the accent is a light blue lettered in white.
QPalette darkPalette()
{
    // Starts from the application's current palette, so any role not set below keeps its present
    // value; one text colour is used on every surface, including highlighted text.
    QPalette palette = QApplication::palette();
    const QColor window(0x20, 0x23, 0x26);
    const QColor text(0xfc, 0xfc, 0xfc);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, QColor(0x14, 0x16, 0x18));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(0x29, 0x2c, 0x30));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
    palette.setColor(QPalette::HighlightedText, text);
    return palette;
}

// A window's footer (Discard, then the prominent Save) drawn twice: with the focus on Discard,
// then after Tab has moved it to Save.
QList<QPixmap> footerBeforeAndAfterTab(const QPalette &palette)
{
    // The window lives on the stack, so it and both buttons are destroyed on return and only the
    // grabbed pixmaps leave this function.
    QWidget window;
    window.setPalette(palette);
    // Without auto-fill, the Window colour of the given palette would not be painted behind the
    // buttons, and both grabs would lose the light or dark background.
    window.setAutoFillBackground(true);
    auto *row = new QHBoxLayout(&window);
    auto *discard = new QPushButton(QStringLiteral("Discard Changes"), &window);
    row->addWidget(discard);
    row->addWidget(new ProminentButton(QStringLiteral("Save to Studio"), &window));
    window.show();
    // Focus and key clicks only reach an active window, so nothing is drawn until activation; if
    // activation does not come within the session's limit, the empty list tells the caller to give
    // up.
    QApplication::setActiveWindow(&window);
    if (!QTest::qWaitForWindowActive(&window, GallerySession::defaultLimitMs))
        return {};
    // Focus is put on Discard explicitly, so the first picture does not depend on which widget the
    // window focused when it was shown.
    discard->setFocus(Qt::OtherFocusReason);
    QList<QPixmap> pictures{window.grab()};
    // Tab follows the window's focus chain from Discard to the next focusable widget, the
    // prominent Save button, which the second grab then shows focused.
    QTest::keyClick(&window, Qt::Key_Tab);
    pictures.append(window.grab());
    return pictures;
}

// Builds a grid with column titles in row 0, then one row per palette: its name in column 0 and
// the before-Tab and after-Tab pictures in columns 1 and 2.
QWidget *prominentFocus(GallerySession &)
{
    auto *sheet = new QWidget;
    auto *grid = new QGridLayout(sheet);
    grid->addWidget(new QLabel(QStringLiteral("Focus on Discard")), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Tab: focus on Save")), 0, 2);
    // The light entry uses the style's standard palette, not the application's, so the light row
    // does not follow a palette the desktop set.
    const QList<std::pair<QString, QPalette>> palettes{
        {QStringLiteral("Light"), QApplication::style()->standardPalette()},
        {QStringLiteral("Dark"), darkPalette()}};
    for (int index = 0; index < int(palettes.size()); ++index) {
        const QList<QPixmap> pictures = footerBeforeAndAfterTab(palettes.at(index).second);
        // Anything other than exactly two pictures means the window never became active; deleting
        // the sheet also frees the labels already added to it, and the page fails with null.
        if (pictures.size() != 2) {
            delete sheet;
            return nullptr;
        }
        // The palette row is offset by one for the title row. For example, Dark at index 1 lands
        // in grid row 2, with its pictures in columns 1 and 2.
        grid->addWidget(new QLabel(palettes.at(index).first), index + 1, 0);
        for (int column = 0; column < 2; ++column) {
            auto *picture = new QLabel;
            picture->setPixmap(pictures.at(column));
            grid->addWidget(picture, index + 1, column + 1);
        }
    }
    return sheet;
}

// Gives the application a palette until it goes.
class PaletteForPage {
public:
    // The palette in force is saved before it is replaced, so the destructor can put it back when
    // the guard goes out of scope.
    explicit PaletteForPage(const QPalette &palette) : m_before(QApplication::palette())
    {
        QApplication::setPalette(palette);
    }
    ~PaletteForPage() { QApplication::setPalette(m_before); }
    PaletteForPage(const PaletteForPage &) = delete;
    PaletteForPage &operator=(const PaletteForPage &) = delete;

private:
    QPalette m_before;
};

// One window in the light and in the dark palette, with the keyboard's focus put where focus()
// says, as Tab would put it.
using Focus = std::function<QWidget *(QWidget *window)>;
using Make = std::function<QWidget *(GallerySession &, const QPalette &)>;

// The returned builder makes a window for each palette, shows it, moves the keyboard focus to the
// widget focus() returns, grabs it and deletes it. The light picture goes in column 0 and the dark
// one in column 1, each under its name.
std::function<QWidget *(GallerySession &)> lightAndDark(Make make, Focus focus)
{
    return [make, focus](GallerySession &session) -> QWidget * {
        auto *sheet = new QWidget;
        auto *grid = new QGridLayout(sheet);
        const QList<std::pair<QString, QPalette>> palettes{
            {QStringLiteral("Light"), QApplication::style()->standardPalette()},
            {QStringLiteral("Dark"), darkPalette()}};
        for (int index = 0; index < int(palettes.size()); ++index) {
            // The desktop's palette while the window is made and drawn: labels take their
            // tones from it when they are made.
            const PaletteForPage desktop(palettes.at(index).second);
            // make receives the palette as well. The guard above keeps the application palette in
            // force until the end of this iteration, after the window has been grabbed and
            // deleted.
            QWidget *window = make(session, palettes.at(index).second);
            window->setPalette(palettes.at(index).second);
            window->show();
            QApplication::setActiveWindow(window);
            // focus() is only asked once the window is active; a timeout, or a focus() that finds
            // nothing, leaves target null.
            QWidget *target =
                QTest::qWaitForWindowActive(window, GallerySession::defaultLimitMs) ? focus(window)
                                                                                   : nullptr;
            // On failure the window is not yet in the sheet, so both are deleted separately before
            // returning null.
            if (!target) {
                delete window;
                delete sheet;
                return nullptr;
            }
            // Moved there as Tab moves it, also when the window gave it the focus on showing.
            if (QWidget *focused = QApplication::focusWidget())
                focused->clearFocus();
            // Qt styles consult this attribute to decide whether the focus came from the keyboard,
            // and therefore whether to draw the focus ring.
            window->setAttribute(Qt::WA_KeyboardFocusChange);
            target->setFocus(Qt::TabFocusReason);
            // Lets the pending focus and repaint events run, so the grab below includes the ring.
            QCoreApplication::processEvents();
            auto *picture = new QLabel;
            picture->setPixmap(window->grab());
            delete window;
            // Names go in row 0 and pictures in row 1, one column per palette index.
            grid->addWidget(new QLabel(palettes.at(index).first), 0, index);
            grid->addWidget(picture, 1, index);
        }
        return sheet;
    };
}

// Two apps, each given by a display name, a desktop file path and a desktop file id; only the
// second is listed as running.
HostCatalog appsCatalog()
{
    HostCatalog catalog;
    catalog.apps = {{QStringLiteral("Firefox ESR"),
                     QStringLiteral("/usr/share/applications/firefox-esr.desktop"),
                     QStringLiteral("firefox-esr.desktop")},
                    {QStringLiteral("Rhythmbox"),
                     QStringLiteral("/usr/share/applications/org.gnome.Rhythmbox3.desktop"),
                     QStringLiteral("org.gnome.Rhythmbox3.desktop")}};
    catalog.runningApps = {QStringLiteral("Rhythmbox")};
    return catalog;
}

// The sheet on "Which app?", Rhythmbox picked or not.
Make appSheet(bool picked)
{
    return [picked](GallerySession &session, const QPalette &) -> QWidget * {
        // The client is handed to session.keep rather than to the sheet, which only takes it by
        // reference.
        auto *client = session.keep(std::make_unique<ScriptedEditorClient>());
        client->connectTo(session.text().shownHostName(), Deck{QStringLiteral("Desk"), {}});
        client->setCatalog(appsCatalog());
        auto *sheet =
            new AddActionSheet(*client, {}, std::nullopt, AddActionFlow::Intent::appSwitch, {});
        // With picked, the second app is already chosen in the flow's details before the sheet is
        // shown; without it, the app list is drawn with no choice made.
        if (picked)
            sheet->flow().details().setApp(QStringLiteral("Rhythmbox"));
        return sheet;
    };
}

QWidget *editorWindow(GallerySession &session, const QPalette &)
{
    // Client, live states and model are all passed to session.keep; the view takes the model and
    // the live states by reference.
    auto *client = session.keep(std::make_unique<ScriptedEditorClient>());
    auto *live = session.keep(std::make_unique<FixedLiveStates>(true));
    auto *model = session.keep(std::make_unique<DeckEditorModel>(*client));
    client->connectTo(session.text().shownHostName(), GalleryDecks::studio(session.text()));
    auto *view = new DeckEditorView(*model, *live);
    model->appear();
    // Every palette's window is sized to the view's minimum width and height, so both pictures
    // have the same dimensions.
    view->resize(DeckEditorView::minimumWidth, DeckEditorView::minimumHeight);
    return view;
}

// The set-up window's first step with a role chosen, so that its default button can be pressed.
QWidget *setUpWelcome(GallerySession &session, const QPalette &)
{
    auto *window = new OnboardingWindow(*galleryApp(session, false, false), {});
    window->flow().setWantsRemote(true);
    return window;
}

QWidget *approvalAlert(GallerySession &, const QPalette &)
{
    // The alert is built from a sender (a desktop id and a display name) and two further names;
    // adjustSize gives it its natural size, since no parent lays it out.
    QMessageBox *alert = LinkApprovalAlert::build(
        {LinkSender{QStringLiteral("org.example.Editor.desktop"), QStringLiteral("Text Editor")},
         QStringLiteral("Desk Lamp"), QStringLiteral("Studio")});
    alert->adjustSize();
    return alert;
}

// Each entry gives a view name, a state name, the pass it runs in and its builder; every page in
// this list runs without discovery.
const GalleryRegistry::Registration pages{
    {QStringLiteral("ProminentButton"), QStringLiteral("keyboard-focus"),
     GalleryPass::withoutDiscovery, prominentFocus},
    {QStringLiteral("AddActionSheet"), QStringLiteral("focus-continue"),
     GalleryPass::withoutDiscovery,
     lightAndDark(appSheet(true),
                  [](QWidget *window) -> QWidget * {
                      // The cast is unchecked and relies on appSheet having built an
                      // AddActionSheet for this page.
                      return static_cast<AddActionSheet *>(window)->continueButton();
                  })},
    {QStringLiteral("AddActionSheet"), QStringLiteral("focus-app-list"),
     GalleryPass::withoutDiscovery,
     lightAndDark(appSheet(false),
                  [](QWidget *window) -> QWidget * {
                      const auto *picker = window->findChild<CatalogPicker *>();
                      // value(1) picks the second row, or a null pointer when there are fewer than
                      // two rows, in which case the page fails.
                      return picker ? picker->rows().value(1) : nullptr;
                  })},
    {QStringLiteral("DeckEditorView"), QStringLiteral("focus-chip"), GalleryPass::withoutDiscovery,
     lightAndDark(editorWindow,
                  [](QWidget *window) -> QWidget * {
                      // Returns the first child named "chip" on the first card whose focus policy
                      // includes Tab focus; no cards, or no such chip, gives null and the page
                      // fails.
                      const QList<ControlCard *> cards =
                          static_cast<DeckEditorView *>(window)->cards();
                      for (QWidget *chip : cards.isEmpty()
                                               ? QList<QWidget *>()
                                               : cards.first()->findChildren<QWidget *>("chip")) {
                          if (chip->focusPolicy() & Qt::TabFocus)
                              return chip;
                      }
                      return nullptr;
                  })},
    {QStringLiteral("Onboarding"), QStringLiteral("focus-continue"), GalleryPass::withoutDiscovery,
     lightAndDark(setUpWelcome,
                  [](QWidget *window) -> QWidget * {
                      return static_cast<OnboardingWindow *>(window)->primaryButton();
                  })},
    {QStringLiteral("LinkApprovalAlert"), QStringLiteral("focus-allow"),
     GalleryPass::withoutDiscovery,
     lightAndDark(approvalAlert,
                  [](QWidget *window) -> QWidget * {
                      // An alert with no default button yields null here, and the page fails.
                      return static_cast<QMessageBox *>(window)->defaultButton();
                  })},
};

} // namespace

} // namespace Quorvel
