/*
 * Offers one checkable row per control type, built from the kinds table in its order, each with a
 * badge, a bold title, a wrapped description and a checkmark. Clicking a row converts a copy of
 * the bound control to that type with changingType, stores it back and calls refresh. refresh
 * walks m_rows and kinds by the same index, checks the row whose type matches the control and
 * shows only its checkmark. The rows must stay in the table's order for that index to pair them.
 */
#include "QuorvelEditorViews/TypePopover.h"

#include "QuorvelClientUI/Editor/ControlTypeChange.h"
#include "QuorvelEditorViews/ControlBadge.h"
#include "QuorvelWidgets/PlainLabel.h"
#include "QuorvelWidgets/SymbolPicture.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

constexpr int typeRowSpacing = 10;
constexpr int badgeSize = 28;
constexpr int typeTextSpacing = 2;
constexpr int typeCheckSide = 16;

// One row's type, symbol name and untranslated title and description; the texts are marked for
// translation here and translated by tr in the TypePopover context where they are used.
struct Kind {
    ControlType type;
    const char *symbol;
    const char *title;
    const char *description;
};

// This order is the order of the rows and of m_rows, which refresh pairs by index.
constexpr std::array<Kind, 3> kinds{{
    {ControlType::button, "play.square", QT_TRANSLATE_NOOP("TypePopover", "Button"),
     QT_TRANSLATE_NOOP("TypePopover", "Does one thing each time you press it.")},
    {ControlType::toggle, "power.circle", QT_TRANSLATE_NOOP("TypePopover", "Switch"),
     QT_TRANSLATE_NOOP("TypePopover", "Turns something on and off, and shows which it is.")},
    {ControlType::metric, "gauge.with.dots.needle.50percent",
     QT_TRANSLATE_NOOP("TypePopover", "Readout"),
     QT_TRANSLATE_NOOP("TypePopover", "Shows a value that refreshes by itself.")},
}};

} // namespace

TypePopover::TypePopover(EditBinding<Control> control, QWidget *parent)
    : QWidget(parent), m_control(std::move(control))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(typeRowSpacing);
    layout->addWidget(
        new PlainLabel(tr("What kind of action?"), TextStyle::headline, StatusTone::none, this));
    for (const Kind &kind : kinds) {
        auto *row = new QToolButton(this);
        // The untranslated title keeps the object name the same in every language.
        row->setObjectName(QString::fromLatin1(kind.title));
        row->setAccessibleName(tr(kind.title));
        row->setAutoRaise(true);
        // A click also flips the checked state; refresh then sets it back to match the type, so
        // clicking the chosen row leaves it checked.
        row->setCheckable(true);
        row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // A layout on the button puts the badge, texts and checkmark over the button's own face.
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setSpacing(typeRowSpacing);
        rowLayout->addWidget(
            new ControlBadge(QString::fromLatin1(kind.symbol), kind.type, badgeSize, row), 0,
            Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(typeTextSpacing);
        auto *title = new PlainLabel(tr(kind.title), TextStyle::body, StatusTone::none, row);
        QFont bold = title->font();
        bold.setWeight(QFont::DemiBold);
        title->setFont(bold);
        texts->addWidget(title);
        auto *description =
            new PlainLabel(tr(kind.description), TextStyle::caption, StatusTone::secondary, row);
        description->setWrapping();
        texts->addWidget(description);
        rowLayout->addLayout(texts, 1);
        // refresh finds this picture by its object name, looking for a QLabel.
        auto *check = new SymbolPicture(QStringLiteral("checkmark.circle"), typeCheckSide, row);
        check->setObjectName(QStringLiteral("checkmark"));
        rowLayout->addWidget(check);
        // The type is copied so the click handler carries it on its own.
        const ControlType type = kind.type;
        connect(row, &QToolButton::clicked, this, [this, type] {
            Control next = m_control.get();
            // changingType converts the copy's parts for the new kind before it replaces the bound
            // control.
            changingType(next, type);
            m_control.set(next);
            refresh();
        });
        m_rows.append(row);
        layout->addWidget(row);
    }
    // Each row is as tall as its wrapped text; room to spare goes below them.
    layout->addStretch(1);
    refresh();
}

void TypePopover::refresh()
{
    const ControlType current = m_control.get().type;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const bool chosen = kinds.at(size_t(i)).type == current;
        m_rows.at(i)->setChecked(chosen);
        // findChild searches the row's whole subtree; each row has exactly one child named
        // checkmark.
        m_rows.at(i)->findChild<QLabel *>(QStringLiteral("checkmark"))->setVisible(chosen);
    }
}

} // namespace Quorvel
