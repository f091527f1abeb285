/*
 * Builds the rename popover's content: a headline, a name field with a note under it, and an icon
 * picker, stacked in one fixed-width column with no margins. Typing in the field and picking an
 * icon are passed straight out as the popover's own signals, so whoever holds it applies each
 * change as it happens.
 */
#include "QuorvelEditorViews/RenamePopover.h"

#include "QuorvelEditorViews/IconPicker.h"
#include "QuorvelWidgets/HiddenTextNote.h"
#include "QuorvelWidgets/LineField.h"
#include "QuorvelWidgets/PlainLabel.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

constexpr int renameRowSpacing = 10;

} // namespace

RenamePopover::RenamePopover(const QString &title, const QString &icon, QWidget *parent)
    : QWidget(parent), m_name(new LineField(title, this)), m_icons(new IconPicker(icon, this))
{
    setFixedWidth(popoverWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(renameRowSpacing);
    layout->addWidget(
        new PlainLabel(tr("Name and icon"), TextStyle::headline, StatusTone::none, this));
    m_name->setPlaceholderText(tr("Name"));
    m_name->setAccessibleName(tr("Name"));
    m_name->setObjectName(QStringLiteral("name"));
    layout->addWidget(m_name);
    // The field keeps the name as typed; the note under it shows what it hides.
    layout->addWidget(new HiddenTextNote(m_name, this, HiddenTextNote::Holds::name));
    layout->addWidget(m_icons);
    // textEdited fires only for the user's edits, not for setText calls, so setting the field from
    // code never emits titleEdited.
    connect(m_name, &QLineEdit::textEdited, this, &RenamePopover::titleEdited);
    connect(m_icons, &IconPicker::iconPicked, this, &RenamePopover::iconPicked);
}

} // namespace Quorvel
