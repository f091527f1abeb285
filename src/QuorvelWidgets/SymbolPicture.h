#pragma once

#include "QuorvelWidgets/StatusColors.h"

#include <QLabel>

namespace Quorvel {

// A symbol's icon on its own, as a label shows a picture, drawn again whenever the palette
// changes: a picture fetched once would keep the icon theme and ink of the palette it was made
// in, dark on a scheme that has since turned dark.
class SymbolPicture : public QLabel {
    Q_OBJECT
public:
    SymbolPicture(const QString &symbol, int side, QWidget *parent = nullptr);

    // In a tone that carries meaning, the symbol's shape is filled with the tone's colour.
    void set(const QString &symbol, int side, StatusTone tone = StatusTone::none);
    QString symbol() const { return m_symbol; }
    // The tone it is drawn in: a colour tone fills its shape with the tone's colour.
    StatusTone tone() const { return m_tone; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void draw();

    QString m_symbol;
    int m_side = 0;
    StatusTone m_tone = StatusTone::none;
};

} // namespace Quorvel
