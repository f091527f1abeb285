#include "QuorvelClientViews/ConnectionStatusLabel.h"

#include "QuorvelClientUI/ClientModel.h"
#include "QuorvelClientUI/HostFinder.h"
#include "QuorvelWidgets/SymbolLabel.h"

#include <QVBoxLayout>

namespace Quorvel {

ConnectionStatusLabel::ConnectionStatusLabel(ClientModel *model, QWidget *parent)
    : QWidget(parent), m_model(model),
      m_label(new SymbolLabel({}, {}, TextStyle::caption, StatusTone::secondary, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_label);
    m_label->textLabel()->setWrapping();
    if (m_model) {
        connect(&m_model->session(), &HostSession::statusChanged, this,
                &ConnectionStatusLabel::refresh);
        for (auto signal :
             {&ClientModel::rememberedHostNameChanged, &ClientModel::preferredHostKeyChanged}) {
            connect(m_model, signal, this, &ConnectionStatusLabel::refresh);
        }
        for (auto signal : {&HostFinder::isOfflineChanged, &HostFinder::searchIsTakingLongChanged,
                            &HostFinder::hostsChanged}) {
            connect(&m_model->finder(), signal, this, &ConnectionStatusLabel::refresh);
        }
    }
    refresh();
}

RemoteViewRules::StatusInputs ConnectionStatusLabel::inputsOf(const ClientModel &model)
{
    RemoteViewRules::StatusInputs inputs;
    inputs.status = model.session().status();
    inputs.isOffline = model.finder().isOffline();
    inputs.isWaitingForRememberedHost = model.isWaitingForRememberedHost();
    inputs.searchIsTakingLong = model.finder().searchIsTakingLong();
    inputs.rememberedHostName = model.rememberedHostName();
    return inputs;
}

void ConnectionStatusLabel::refresh()
{
    if (!m_model) {
        return;
    }
    m_line = RemoteViewRules::statusLine(inputsOf(*m_model));
    m_label->set(m_line.symbol, m_line.text, m_line.tone);
}

} // namespace Quorvel
