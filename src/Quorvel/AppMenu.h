#pragma once

#include "Quorvel/ThisComputerSummary.h"

#include <QPointer>
#include <QWidget>

class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace Quorvel {

class AppState;
class ClientRootView;
class Divider;
class PlainLabel;

// The menu: the remote's view while the remote is on, this computer's summary while it hosts,
// and the footer with Settings and Quit. Follows the roles and the host coordinator; the remote's
// view follows the client model itself.
class AppMenu : public QWidget {
    Q_OBJECT

public:
    // The menu is this wide at an ordinary font, wider in step with a larger one; its height
    // follows what it shows.
    static constexpr int designWidth = 300;
    static int widthFor(const QFont &font);

    explicit AppMenu(AppState &app, QWidget *parent = nullptr);
    ~AppMenu() override;

    // As a window: as tall as its laid-out content at its width, at most as tall as the screen's
    // available area (the actions then give up what is lacking, and what still does not fit
    // scrolls). Done again whenever the content changes. Where the compositor places windows,
    // the window opens as tall as the screen and takes its content's height once placed.
    void fitToContent();

    // For tests and the gallery.
    ClientRootView *remoteView() const { return m_remote; }
    ThisComputerSummary *summary() const { return m_summary; }
    QWidget *hostSection() const { return m_hostSection; }
    PlainLabel *offLabel() const { return m_offLabel; }
    QPushButton *settingsButton() const { return m_settings; }
    QPushButton *quitButton() const { return m_quit; }

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();
    void rebuildHostSection();
    void noteDeck();
    // As wide as widthFor() says for its font.
    void fitWidth();
    // The tallest the window may be on its screen: the screen's available height less the frame.
    int screenLimit() const;
    // Once the compositor has placed the window opened as tall as the screen.
    void placed();

    AppState &m_app;
    // What shows above the footer, in a scroll view of its own.
    QWidget *m_parts = nullptr;
    QScrollArea *m_scroll = nullptr;
    // The height a shown window may not pass where the platform places it; 0 for none.
    int m_heldHeight = 0;
    // Shown as tall as the screen until the compositor has placed it.
    bool m_opening = false;
    // Made the first time the remote is on, then kept: text typed into it survives a change of
    // roles.
    ClientRootView *m_remote = nullptr;
    Divider *m_remoteDivider = nullptr;
    QWidget *m_hostSection = nullptr;
    QPointer<ThisComputerSummary> m_summary;
    Divider *m_hostDivider = nullptr;
    PlainLabel *m_offLabel = nullptr;
    QPushButton *m_settings = nullptr;
    QPushButton *m_quit = nullptr;
    bool m_showsDeck = false;
};

} // namespace Quorvel
