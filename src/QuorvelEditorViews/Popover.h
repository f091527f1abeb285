#pragma once

#include <QFrame>

namespace Quorvel {

// A small window that hangs by a widget and closes when the user clicks elsewhere or presses
// Escape, as the desktop's popups do. It deletes itself when it closes. One that edits a text
// opens with its first text field focused.
class Popover : public QFrame {
    Q_OBJECT

public:
    enum class Side { below, trailing };

    // Padding around the content on every side.
    static constexpr int padding = 14;

    // content becomes the popover's child; width 0 lets the content choose.
    Popover(QWidget *anchor, QWidget *content, int width = 0);

    // Shows it below or beside the anchor, kept on the anchor's screen, also when its content
    // grows or shrinks later: it keeps the height its content needs.
    void showBy(Side side);
    QWidget *content() const { return m_content; }

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Holds the keyboard while this program is the active one and lets go of it while the user
    // is in another program.
    void followApplication(Qt::ApplicationState state);
    // Takes the size its content needs: a fixed-width one, the height for that width.
    void fit();
    // Moves it by the anchor and inside the screen's free area.
    void place();

    Side m_side = Side::below;
    QWidget *m_anchor;
    QWidget *m_content;
};

} // namespace Quorvel
