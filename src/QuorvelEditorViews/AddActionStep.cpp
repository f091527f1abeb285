/*
 * Holds the layout parts shared by the add-action steps; the base constructor only keeps the flow.
 * A subclass calls titledColumn first, which makes a bare column this widget's own layout with the
 * bold title on top, and later code reaches that same layout through layout(). detailCard and
 * detailRow then build the framed card beside a picker. detailRow casts the card's layout to
 * QVBoxLayout, which holds only for cards made by detailCard.
 */
#include "QuorvelEditorViews/AddActionStep.h"

#include "QuorvelWidgets/PlainLabel.h"
#include "QuorvelWidgets/TextStyle.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

constexpr int detailCardPadding = 16;
constexpr int detailCardMinWidth = 200;
constexpr int rowLabelWidth = 64;
constexpr int sheetRowSpacing = 10;
// Turns the 13-point body size into 15 points: 13 × 15/13 = 15.
constexpr qreal largeTextScale = 15.0 / 13.0;

} // namespace

AddActionStep::AddActionStep(AddActionFlow &flow, QWidget *parent) : QWidget(parent), m_flow(flow)
{}

QVBoxLayout *AddActionStep::titledColumn(const QString &text, int spacing)
{
    // The column becomes this widget's layout, so a step's later static_cast of layout() to
    // QVBoxLayout relies on titledColumn having run.
    QVBoxLayout *layout = column(this, spacing);
    auto *title = new PlainLabel(text, TextStyle::title, StatusTone::none, this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setObjectName(QStringLiteral("stepTitle"));
    layout->addWidget(title);
    return layout;
}

QVBoxLayout *AddActionStep::column(QWidget *widget, int spacing)
{
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QFrame *AddActionStep::detailCard(QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("detailCard"));
    card->setFrameShape(QFrame::StyledPanel);
    card->setMinimumWidth(detailCardMinWidth);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(detailCardPadding, detailCardPadding, detailCardPadding,
                               detailCardPadding);
    layout->setSpacing(detailSpacing);
    return card;
}

PlainLabel *AddActionStep::detailRow(QFrame *card, const QString &label)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(sheetRowSpacing);
    auto *name = new PlainLabel(label, TextStyle::callout, StatusTone::secondary, card);
    name->setFixedWidth(rowLabelWidth);
    auto *value = new PlainLabel(QString(), TextStyle::callout, StatusTone::none, card);
    QFont medium = value->font();
    medium.setWeight(QFont::Medium);
    value->setFont(medium);
    value->setWrapping();
    row->addWidget(name, 0, Qt::AlignTop);
    row->addWidget(value, 1);
    // The row goes below whatever the card already holds, so rows show in the order they are
    // added.
    static_cast<QVBoxLayout *>(card->layout())->addLayout(row);
    return value;
}

void AddActionStep::enlarge(QWidget *widget)
{
    QFont font = widget->font();
    // The size is scaled from the widget's current font, so calling this twice enlarges twice.
    font.setPointSizeF(font.pointSizeF() * largeTextScale);
    widget->setFont(font);
}

} // namespace Quorvel
