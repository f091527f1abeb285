/*
 * Keeps a check box and a warning line in step with the host's keep-awake state. Ticking the box
 * sends the user's wish to the host. Changes to the wish, the held lock, the problem or the host's
 * running state all call refresh. Refresh rewrites the box from the wish and the warning from the
 * settings wording, and hides the warning while that wording is empty.
 */
#include "QuorvelSetup/KeepAwakeSwitch.h"

#include "QuorvelHostKit/Service/HostCoordinator.h"
#include "QuorvelSetup/HostSettingsWording.h"
#include "QuorvelWidgets/PlainLabel.h"
#include "QuorvelWidgets/SymbolLabel.h"
#include "QuorvelWidgets/WrappingCheckBox.h"

#include <QSignalBlocker>
#include <QVBoxLayout>

namespace Quorvel {

KeepAwakeSwitch::KeepAwakeSwitch(HostCoordinator *host, const QString &title, QWidget *parent)
    : QWidget(parent), m_host(host), m_box(new WrappingCheckBox(title)),
      m_warning(new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"), QString(),
                                TextStyle::caption, StatusTone::orange))
{
    m_warning->textLabel()->setWrapping();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_box);
    layout->addWidget(m_warning);
    connect(m_box, &QCheckBox::toggled, this, [this](bool on) {
        if (m_host)
            m_host->keepAwake().setWanted(on);
    });
    connect(&host->keepAwake(), &HostKeepAwake::wantedChanged, this, &KeepAwakeSwitch::refresh);
    connect(&host->keepAwake(), &HostKeepAwake::heldChanged, this, &KeepAwakeSwitch::refresh);
    connect(host, &HostCoordinator::runningChanged, this, &KeepAwakeSwitch::refresh);
    connect(&host->keepAwake(), &HostKeepAwake::problemChanged, this, &KeepAwakeSwitch::refresh);
    refresh();
}

QString KeepAwakeSwitch::warningText() const
{
    return m_warning->text();
}

void KeepAwakeSwitch::refresh()
{
    // m_host is a QPointer, so once the coordinator is deleted the switch keeps the last state it
    // showed.
    if (!m_host)
        return;
    // Blocking signals keeps setChecked from firing toggled, which would send the shown value back
    // to the host as a new wish.
    const QSignalBlocker blocker(m_box);
    m_box->setChecked(m_host->keepAwake().wanted());
    const QString warning = HostSettingsWording::keepAwakeWarning(*m_host);
    m_warning->set(m_warning->symbol(), warning, StatusTone::orange);
    m_warning->setHidden(warning.isEmpty());
}

} // namespace Quorvel
