/*
 * Builds the shortcut step of the add-action sheet. On the left is a catalog picker of the host's
 * shortcuts, and on the right is a card with the sentence of what the button will do. Picking a
 * shortcut writes it straight into the flow's details through a connection. refresh() then reads
 * the client's catalog and those details back into the picker's items, prompt and selection, and
 * into the sentence.
 */
#include "QuorvelEditorViews/AddActionShortcutStep.h"

#include "QuorvelClientUI/Editor/AddActionFlow.h"
#include "QuorvelClientUI/Editor/DeckEditorClient.h"
#include "QuorvelEditorViews/CatalogPicker.h"
#include "QuorvelWidgets/PlainLabel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>

namespace Quorvel {

AddActionShortcutStep::AddActionShortcutStep(AddActionFlow &flow, QWidget *parent)
    : AddActionStep(flow, parent)
{
    QVBoxLayout *layout = titledColumn(tr("Which shortcut?"), detailSpacing);
    auto *panes = new QHBoxLayout;
    panes->setSpacing(paneSpacing);
    m_picker = new CatalogPicker(this);
    // The badge is asked of the flow's details each time the picker calls it, so marks follow
    // later changes without rebuilding the picker.
    m_picker->setBadge(
        [this](const QString &name) { return this->flow().details().shortcutBadge(name); });
    m_picker->setListHeight(pickerListHeight);
    m_picker->setFixedWidth(pickerWidth);
    // The selection is restored before the connection below exists, so any signal it sends cannot
    // reach setShortcut.
    m_picker->setSelection(flow.details().shortcut());
    connect(m_picker, &CatalogPicker::selectionChanged, &flow.details(),
            &AddActionDetails::setShortcut);
    setFirstField(m_picker->searchField());
    panes->addWidget(m_picker, 0, Qt::AlignTop);
    QFrame *card = detailCard(this);
    card->layout()->addWidget(
        new PlainLabel(tr("You're making"), TextStyle::caption, StatusTone::secondary, card));
    m_sentence = new PlainLabel(QString(), TextStyle::body, StatusTone::none, card);
    m_sentence->setObjectName(QStringLiteral("sentence"));
    enlarge(m_sentence);
    m_sentence->setWrapping();
    card->layout()->addWidget(m_sentence);
    static_cast<QVBoxLayout *>(card->layout())->addStretch(1);
    panes->addWidget(card, 1);
    layout->addLayout(panes);
    layout->addStretch(1);
}

void AddActionShortcutStep::refresh()
{
    const std::optional<HostCatalog> catalog = flow().client().catalog();
    // With no catalog the picker gets an empty list.
    const QStringList shortcuts = catalog ? catalog->shortcuts : QStringList();
    // m_shownShortcuts starts empty, so the first refresh always sets the items, even an empty
    // list. Later refreshes call setItems only when the list really changed.
    if (m_shownShortcuts != shortcuts) {
        m_shownShortcuts = shortcuts;
        m_picker->setItems(shortcuts);
    }
    m_picker->setPrompt(tr("Search shortcuts on %1").arg(flow().hostName()));
    const QString shortcut = flow().details().shortcut();
    m_picker->setSelection(shortcut);
    // For a chosen shortcut "Backup" the card reads "A button. Pressing it runs Backup."
    m_sentence->setText(shortcut.isEmpty() ? tr("A button. Pick the shortcut it runs.")
                                           : tr("A button. Pressing it runs %1.").arg(shortcut));
}

} // namespace Quorvel
