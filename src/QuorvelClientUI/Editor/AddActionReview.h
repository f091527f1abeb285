#pragma once

#include "QuorvelClientUI/ClientTestOutcome.h"
#include "QuorvelClientUI/Editor/ActionTry.h"
#include "QuorvelCore/Model/Control.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace Quorvel {

class DeckEditorClient;

// The add-action sheet's last step: the action the details made (the draft), tried on the host
// and named, and made a switch where it runs a shortcut. Every setter signals a change only when
// the value changed. A try's answer that comes after the review is gone is dropped.
class AddActionReview : public QObject {
    Q_OBJECT

public:
    // One try button of the review: its label and the part of the action it tries.
    struct TryButton {
        QString label;
        ActionTry::Part part;
        friend bool operator==(const TryButton &, const TryButton &) = default;
    };

    // existing: the editor's actions, which outlive the review.
    AddActionReview(DeckEditorClient &client, const std::vector<Control> &existing,
                    QObject *parent = nullptr);

    // Starts the review of the control: its title and icon as it has them, no switch, no try.
    void enter(const Control &control);
    const std::optional<Control> &draft() const { return m_draft; }
    // What the progress header says was picked: the app's control, the action's target or the
    // value's title.
    std::optional<QString> pickedSummary() const;

    const QString &name() const { return m_name; }
    void setName(const QString &name);
    const QString &icon() const { return m_icon; }
    void setIcon(const QString &icon);
    bool makeSwitch() const { return m_makeSwitch; }
    void setMakeSwitch(bool on);
    const QString &offShortcut() const { return m_offShortcut; }
    void setOffShortcut(const QString &shortcut);
    const QString &switchStatusApp() const { return m_switchStatusApp; }
    void setSwitchStatusApp(const QString &app);
    // Whether the review offers to turn the draft into a switch: a button that runs a shortcut.
    bool offersSwitch() const;
    // The action the review shows, tries and adds, from the draft and the review's choices.
    std::optional<Control> finishedControl() const;
    QString description() const;
    // Named and, made a switch, given how it turns off and what it shows.
    bool canAdd() const;

    QList<TryButton> tryButtons() const;
    // What the review's try of that part sends; none where the finished action lacks it.
    std::optional<ActionTry::Target> tryTarget(ActionTry::Part part) const;
    // Whether one of the review's tries may run now.
    bool canTry() const;
    ActionTry &tries() const { return *m_try; }
    bool isTrying() const { return m_try->isBusy(); }
    const std::optional<ClientTestOutcome> &result() const { return m_try->result(); }
    // Tries one part of the finished action on the host; a part it lacks does nothing.
    void tryPart(ActionTry::Part part);
    // The line under a failed try's result, or empty.
    QString failureHint() const;

signals:
    void changed();

private:
    DeckEditorClient &m_client;
    const std::vector<Control> &m_existing;
    std::optional<Control> m_draft;
    QString m_name;
    QString m_icon;
    bool m_makeSwitch = false;
    QString m_offShortcut;
    QString m_switchStatusApp;
    ActionTry *m_try;
};

} // namespace Quorvel
