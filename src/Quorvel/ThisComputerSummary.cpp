/*
 * Shows the "this computer" block: a title, a wrapping line naming the clients connected to the
 * host's door, and a flat button that opens the local editor. The line is refilled each time the
 * door reports a change in its connected clients.
 */
#include "Quorvel/ThisComputerSummary.h"

#include "Quorvel/AppMenuSections.h"
#include "Quorvel/AppState.h"
#include "QuorvelHostKit/Service/HostCoordinator.h"
#include "QuorvelWidgets/PlainLabel.h"
#include "QuorvelWidgets/SymbolLabel.h"
#include "QuorvelWidgets/TextStyle.h"

#include <QFont>
#include <QPushButton>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

constexpr int summarySpacing = 8;

} // namespace

ThisComputerSummary::ThisComputerSummary(AppState &app, HostCoordinator &host, QWidget *parent)
    : QWidget(parent), m_host(&host)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(summarySpacing);

    auto *title = new SymbolLabel(QStringLiteral("desktopcomputer"),
                                  AppMenuSections::thisComputerTitle, TextStyle::callout);
    QFont titleFont = title->textLabel()->font();
    titleFont.setWeight(QFont::Medium);
    title->textLabel()->setFont(titleFont);
    layout->addWidget(title);

    m_connected = new PlainLabel(QString(), TextStyle::caption, StatusTone::secondary);
    m_connected->setWrapping();
    layout->addWidget(m_connected);

    // The Maximum size policy and left alignment keep the flat button as wide as its text instead
    // of letting it stretch across the block.
    m_edit = new QPushButton(AppMenuSections::editActionsText);
    m_edit->setFlat(true);
    applyTextStyle(m_edit, TextStyle::caption);
    m_edit->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    connect(m_edit, &QPushButton::clicked, &app, &AppState::openLocalEditor);
    layout->addWidget(m_edit, 0, Qt::AlignLeft);

    connect(&host.door(), &HostDoor::connectedClientsChanged, this,
            &ThisComputerSummary::updateConnected);
    // Fills the line once now; the signal only reports later changes.
    updateConnected();
}

// Returns the line as currently shown.
QString ThisComputerSummary::connectedText() const
{
    return m_connected->text();
}

void ThisComputerSummary::updateConnected()
{
    // Skipped while `m_host` is null; otherwise it rebuilds the whole line from the door's current
    // client names.
    if (m_host)
        m_connected->setText(AppMenuSections::connectedLine(m_host->door().connectedClientNames()));
}

} // namespace Quorvel
