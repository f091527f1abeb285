/*
 * Shows an AppControlPicker that lists only controls of the bound control's type, keeps its apps
 * and host name in step with the client, and writes choices back through the EditBinding.
 * appChosen only records the app; a non-empty controlChosen joins that app and the item into a new
 * control through useAppControl and sets it.
 */
#include "QuorvelEditorViews/AppControlPopover.h"

#include "QuorvelClientUI/Editor/AppControlBinding.h"
#include "QuorvelClientUI/Editor/DeckEditorClient.h"
#include "QuorvelEditorViews/AppControlPicker.h"
#include "QuorvelWidgets/PlainLabel.h"

#include <QVBoxLayout>

namespace Quorvel {

namespace {

constexpr int appControlRowSpacing = 10;
constexpr int appControlPickerHeight = 220;

} // namespace

AppControlPopover::AppControlPopover(EditBinding<Control> control, DeckEditorClient &client,
                                     QWidget *parent)
    : QWidget(parent), m_control(std::move(control)),
      m_picker(new AppControlPicker({m_control.get().type}, appControlPickerHeight, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(appControlRowSpacing);
    layout->addWidget(
        new PlainLabel(tr("Which app's control?"), TextStyle::headline, StatusTone::none, this));
    m_picker->setFixedWidth(pickerWidth);
    // With no catalog yet, the picker gets no providers and shows its empty notice; the picker
    // ignores values it already has, so running this on either signal rebuilds only for a change.
    const auto follow = [this, &client] {
        const std::optional<HostCatalog> catalog = client.catalog();
        m_picker->setProviders(catalog ? catalog->appControls
                                       : std::vector<HostCatalog::AppControls>());
        m_picker->setHostName(client.hostName());
    };
    follow();
    connect(&client, &DeckEditorClient::catalogChanged, this, follow);
    connect(&client, &DeckEditorClient::hostInfoChanged, this, follow);
    // The picker emits appChosen only for an app different from the one set here, so the popover
    // must record the bound app itself for a control chosen within it.
    if (const std::optional<AppControlBinding> bound = appControlBinding(m_control.get())) {
        m_app = bound->app;
        m_picker->setChoice(bound->app, bound->control);
    }
    connect(m_picker, &AppControlPicker::appChosen, this,
            [this](const QString &app) { m_app = app; });
    connect(m_picker, &AppControlPicker::controlChosen, this, [this](const QString &item) {
        // An empty item means only an app was chosen, and the action is left as it is.
        if (item.isEmpty())
            return;
        Control next = m_control.get();
        useAppControl(next, m_app, item, next.type);
        m_control.set(next);
    });
    layout->addWidget(m_picker);
}

} // namespace Quorvel
