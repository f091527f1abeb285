#pragma once

#include "QuorvelClientUI/ClientTestOutcome.h"
#include "QuorvelCore/Model/Action.h"
#include "QuorvelCore/Model/Control.h"
#include "QuorvelCore/Model/StatusCheck.h"

#include <QObject>

#include <optional>
#include <variant>

namespace Quorvel {

class DeckEditorClient;

// Trying an action, or one part of it, on the host from an editor: what is tried, whether it may
// be tried now, the try under way and the last result. One try at a time; the card, the chips'
// popovers and the add-action sheet each hold one and show it, so all follow the same rule.
// A try's answer that comes after this object is gone is dropped.
class ActionTry : public QObject {
    Q_OBJECT

public:
    // What a try sends: an action to run or a check to read.
    using Target = std::variant<Action, StatusCheck>;
    // A part of an action that is tried on its own.
    enum class Part { action, onAction, offAction, statusCheck };

    // The part of the control a try sends; none where the control lacks it.
    static std::optional<Target> target(const Control &control, Part part);
    // Whether the target is filled in enough to be sent: a blank target is never tried.
    static bool isFilledIn(const Target &target);

    explicit ActionTry(DeckEditorClient &client, QObject *parent = nullptr);

    // The host lets this device edit, the target is there and filled in, and no try is under way.
    bool mayTry(const std::optional<Target> &target) const;
    bool isBusy() const { return m_busy; }
    const std::optional<ClientTestOutcome> &result() const { return m_result; }
    void clearResult();
    // Sends the target when it may be tried now; whether it was sent.
    bool run(const std::optional<Target> &target);

signals:
    // Busy or the result changed.
    void changed();
    // A try's answer came and is the result.
    void finished();

private:
    DeckEditorClient &m_client;
    bool m_busy = false;
    std::optional<ClientTestOutcome> m_result;
};

} // namespace Quorvel
