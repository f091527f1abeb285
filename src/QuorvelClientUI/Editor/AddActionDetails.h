#pragma once

#include "QuorvelClientUI/Editor/AddActionIntent.h"
#include "QuorvelClientUI/Editor/ValuePreset.h"
#include "QuorvelCore/Model/Action.h"
#include "QuorvelCore/Model/Control.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace Quorvel {

class DeckEditorClient;

// The add-action sheet's second step: the details of the new action, for each kind the first
// step offers. Each kind keeps what was picked for it, so going back and choosing another kind
// and then this one again finds it as it was. Every setter signals a change only when the value
// changed.
class AddActionDetails : public QObject {
    Q_OBJECT

public:
    using Intent = AddActionIntent::Kind;

    // existing: the editor's actions, which outlive these details.
    AddActionDetails(const DeckEditorClient &client, const std::vector<Control> &existing,
                     QObject *parent = nullptr);

    // An app switch.
    const QString &app() const { return m_app; }
    // Picking an app also picks how it turns off: a quit shortcut of the host's that fits it,
    // else quitting the app itself.
    void setApp(const QString &app);
    // The shortcut that turns the switch off; none quits the app itself. Held apart from the
    // shortcut's name, so a shortcut of any name can be chosen.
    const std::optional<QString> &quitShortcut() const { return m_quitShortcut; }
    void setQuitShortcut(const std::optional<QString> &shortcut);

    // A shortcut button.
    const QString &shortcut() const { return m_shortcut; }
    void setShortcut(const QString &shortcut);
    // "Used by" and the first action that runs the shortcut, or none.
    std::optional<QString> shortcutBadge(const QString &shortcut) const;

    // A command.
    Action::Kind commandKind() const { return m_commandKind; }
    void setCommandKind(Action::Kind kind);
    const QString &command() const { return m_command; }
    void setCommand(const QString &command);

    // A value.
    const std::optional<ValuePreset> &valuePreset() const { return m_valuePreset; }
    void setValuePreset(const std::optional<ValuePreset> &preset);
    const QString &customValue() const { return m_customValue; }
    void setCustomValue(const QString &command);

    // Another app's control.
    const QString &controlApp() const { return m_controlApp; }
    const QString &controlItem() const { return m_controlItem; }
    void setControlApp(const QString &app);
    void setControlItem(const QString &item);
    std::optional<Control> appControlDraft() const;

    // Whether the details of that kind are enough to make its action.
    bool canContinue(Intent intent) const;
    // The action the details of that kind make, for the review; none while they cannot.
    std::optional<Control> draft(Intent intent) const;

signals:
    void changed();

private:
    QSet<QString> usedIDs() const;

    const DeckEditorClient &m_client;
    const std::vector<Control> &m_existing;
    QString m_app;
    std::optional<QString> m_quitShortcut;
    QString m_shortcut;
    Action::Kind m_commandKind = Action::Kind::shell;
    QString m_command;
    std::optional<ValuePreset> m_valuePreset = ValuePreset::freeDisk();
    QString m_customValue;
    QString m_controlApp;
    QString m_controlItem;
};

} // namespace Quorvel
