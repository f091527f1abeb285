/*
 * Shows one wrapping symbol line for the host's local-network status. refresh rebuilds it from
 * HostViewRules::networkLine at construction and on each statusChanged.
 */
#include "QuorvelHostViews/LocalNetworkStatusView.h"

#include "QuorvelHostKit/Service/HostLocalNetwork.h"
#include "QuorvelHostViews/HostViewRules.h"
#include "QuorvelWidgets/SymbolLabel.h"

#include <QVBoxLayout>

namespace Quorvel {

LocalNetworkStatusView::LocalNetworkStatusView(const HostLocalNetwork *network, QWidget *parent)
    : QWidget(parent), m_network(network),
      m_line(new SymbolLabel({}, {}, TextStyle::caption, StatusTone::secondary, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_line);
    // Wrapping lets the longer warnings break over several lines.
    m_line->textLabel()->setWrapping();
    if (m_network) {
        connect(m_network, &HostLocalNetwork::statusChanged, this,
                &LocalNetworkStatusView::refresh);
    }
    refresh();
}

void LocalNetworkStatusView::refresh()
{
    // Without a network service, the line keeps the empty symbol and text it was built with.
    if (!m_network) {
        return;
    }
    const HostViewRules::NetworkLine line = HostViewRules::networkLine(m_network->status());
    m_line->set(line.symbol, line.text, line.tone);
}

} // namespace Quorvel
