#include "QuorvelSetup/StartAtLoginBox.h"

#include "Quorvel/AppState.h"

#include <QSignalBlocker>

namespace Quorvel {

StartAtLoginBox::StartAtLoginBox(AppState &app, const QString &title, QWidget *parent)
    : WrappingCheckBox(title, parent), m_app(app)
{
    // The switch shows the user's choice until systemd's answer comes, then what it says.
    connect(this, &QCheckBox::toggled, this, [this](bool on) { m_app.setStartsAtLogin(on); });
    connect(&app, &AppState::startsAtLoginChanged, this, &StartAtLoginBox::refresh);
    refresh();
}

void StartAtLoginBox::refresh()
{
    const QSignalBlocker blocker(this);
    setChecked(m_app.startsAtLogin());
}

} // namespace Quorvel
