#pragma once

#include <QCheckBox>

namespace Quorvel {

// A check box whose label is a sentence: it wraps onto as many lines as its width needs, beside
// the box, which stays with the first line; the whole label is pressed as the box is. A check
// box's own label keeps to one line and is cut at a narrow width or in a larger font ("Keep this
// computer awake so devices can reach it (the di…").
class WrappingCheckBox : public QCheckBox {
    Q_OBJECT

public:
    explicit WrappingCheckBox(const QString &text, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    // Where the label goes at width: right of the box and the space after it.
    int labelLeft() const;
    QRect labelRect(int width) const;
};

} // namespace Quorvel
