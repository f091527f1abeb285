/*
 * The add-action step for an app switch. A host-app picker on the left writes the app into the
 * flow's details. The card on the right, built once by card(), says what turning on, turning off
 * and the on-state will be. refresh rewrites the card's texts and refills the turn-off combo from
 * the catalog and the details on each call.
 */
#include "QuorvelEditorViews/AddActionAppSwitchStep.h"

#include "QuorvelClientUI/Editor/AddActionFlow.h"
#include "QuorvelClientUI/Editor/DeckEditorClient.h"
#include "QuorvelEditorViews/HostAppPicker.h"
#include "QuorvelWidgets/PlainLabel.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>

namespace Quorvel {

AddActionAppSwitchStep::AddActionAppSwitchStep(AddActionFlow &flow, QWidget *parent)
    : AddActionStep(flow, parent), m_picker(new HostAppPicker(this))
{
    QVBoxLayout *layout = titledColumn(tr("Which app?"), detailSpacing);
    auto *panes = new QHBoxLayout;
    panes->setSpacing(paneSpacing);
    m_picker->setListHeight(pickerListHeight);
    m_picker->setFixedWidth(pickerWidth);
    m_picker->setSelection(flow.details().app());
    // A pick goes straight into the details; refresh reads it back.
    connect(m_picker, &CatalogPicker::selectionChanged, &flow.details(), &AddActionDetails::setApp);
    setFirstField(m_picker->searchField());
    panes->addWidget(m_picker, 0, Qt::AlignTop);
    panes->addWidget(card(), 1);
    layout->addLayout(panes);
    layout->addStretch(1);
}

QWidget *AddActionAppSwitchStep::card()
{
    // m_empty and m_rows share the card. refresh shows exactly one of them, depending on whether
    // an app is chosen.
    QFrame *card = detailCard(this);
    m_empty = new PlainLabel(tr("Pick an app to see how the switch will work."), TextStyle::body,
                             StatusTone::secondary, card);
    m_empty->setWrapping();
    card->layout()->addWidget(m_empty);
    m_rows = new QWidget(card);
    card->layout()->addWidget(m_rows);
    auto *rowsLayout = column(m_rows, detailSpacing);
    auto *rowFrame = new QFrame(m_rows);
    rowFrame->setLayout(new QVBoxLayout);
    rowFrame->layout()->setContentsMargins(0, 0, 0, 0);
    rowsLayout->addWidget(rowFrame);
    m_turnOn = detailRow(rowFrame, tr("Turn on"));
    m_turnOff = detailRow(rowFrame, tr("Turn off"));
    m_quitBy = new QComboBox(rowFrame);
    m_quitBy->setObjectName(QStringLiteral("quitBy"));
    m_quitBy->setAccessibleName(tr("Turn off by"));
    rowFrame->layout()->addWidget(m_quitBy);
    m_quitNote = new PlainLabel(
        tr("A shortcut can click through a “Quit?” dialog, which a plain quit can't."),
        TextStyle::caption, StatusTone::secondary, rowFrame);
    m_quitNote->setWrapping();
    rowFrame->layout()->addWidget(m_quitNote);
    m_showsOn = detailRow(rowFrame, tr("Shows on"));
    rowsLayout->addStretch(1);
    // Assumes the card from detailCard has a QVBoxLayout.
    static_cast<QVBoxLayout *>(card->layout())->addStretch(1);
    // The combo's entries: quitting the app (no shortcut), then each shortcut by its position,
    // so a shortcut named like anything can be chosen.
    connect(m_quitBy, &QComboBox::activated, &flow(), [this](int index) {
        // The first entry has no data, so its QVariant is invalid and maps to nullopt, which means
        // quitting the app.
        const QVariant shortcut = m_quitBy->itemData(index);
        flow().details().setQuitShortcut(
            shortcut.isValid() ? std::optional<QString>(shortcut.toString()) : std::nullopt);
    });
    return card;
}

void AddActionAppSwitchStep::refresh()
{
    const std::optional<HostCatalog> catalog = flow().client().catalog();
    m_picker->showApps(catalog, flow().hostName());
    const QString app = flow().details().app();
    m_picker->setSelection(app);
    m_empty->setVisible(app.isEmpty());
    m_rows->setVisible(!app.isEmpty());
    const std::optional<QString> &quit = flow().details().quitShortcut();
    m_turnOn->setText(tr("Opens %1").arg(app));
    // With a quit shortcut set, turning off runs it instead of quitting the app.
    m_turnOff->setText(quit ? tr("Runs %1").arg(*quit) : tr("Quits %1").arg(app));
    m_showsOn->setText(tr("While %1 is running").arg(app));
    m_quitNote->setVisible(quit.has_value());
    // Blocks the combo's signals while it is cleared and refilled.
    const QSignalBlocker blocker(m_quitBy);
    m_quitBy->clear();
    m_quitBy->addItem(tr("Quitting the app"));
    QStringList shortcuts = catalog ? catalog->shortcuts : QStringList();
    // A stored shortcut missing from the catalog is appended so it stays listed and selected.
    if (quit && !shortcuts.contains(*quit))
        shortcuts.append(*quit);
    for (const QString &shortcut : shortcuts)
        m_quitBy->addItem(tr("Shortcut: %1").arg(shortcut), shortcut);
    // Adds one for the leading "Quitting the app" entry. For example, with shortcuts [A, B] and
    // quit B, the index is 2.
    m_quitBy->setCurrentIndex(quit ? int(shortcuts.indexOf(*quit)) + 1 : 0);
}

} // namespace Quorvel
