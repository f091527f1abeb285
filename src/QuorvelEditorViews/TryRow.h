#pragma once

#include "QuorvelClientUI/Editor/ActionTry.h"

#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;

namespace Quorvel {

class DeckEditorClient;
class PlainLabel;
class TestResultLabel;
class TryControl;

// A popover's "Try It" or "Check Now": the button, then the last outcome (or a note before the
// first). One request at a time; an answer that comes after the row is gone is dropped.
class TryRow : public QWidget {
    Q_OBJECT

public:
    // What the row tries: the popover's action or check as it stands.
    using Target = std::function<ActionTry::Target()>;

    TryRow(const QString &label, const QString &busyLabel, const QString &note, int resultLines,
           DeckEditorClient &client, Target target, QWidget *parent = nullptr);

    // The check popovers' "Check Now", for the check as it stands.
    static TryRow *checkNow(DeckEditorClient &client, std::function<StatusCheck()> check,
                            QWidget *parent);

    // The line shown before the first outcome; empty shows none.
    void setNote(const QString &note);
    void clearResult() { m_try->clearResult(); }
    // The target or the host changed.
    void refresh();

    QPushButton *button() const { return m_button; }
    bool isBusy() const { return m_try->isBusy(); }
    const std::optional<ClientTestOutcome> &result() const { return m_try->result(); }

    void run() { m_try->run(m_target()); }

signals:
    void finished();

private:
    void showState();

    QString m_label;
    QString m_busyLabel;
    Target m_target;
    ActionTry *m_try;
    QPushButton *m_button;
    PlainLabel *m_note;
    TestResultLabel *m_resultLabel;
    TryControl *m_control;
};

} // namespace Quorvel
