/*
 * Maps each sentence part to a popover content widget and a width, and wires chips so their
 * popovers edit a Control through an EditBinding. actionSlot and checkSlot narrow the Control
 * binding to one optional field, reading a default when it is unset and writing back a whole
 * copied Control. attach wraps the binding in a deferred one per opening: writes gather in shared
 * pending state and are flushed on a later event-loop turn.
 */
#include "QuorvelEditorViews/ChipPopovers.h"

#include "QuorvelClientUI/Editor/DeckEditorClient.h"

#include "QuorvelEditorViews/ActionPopover.h"
#include "QuorvelEditorViews/AppControlPopover.h"
#include "QuorvelEditorViews/Chip.h"
#include "QuorvelEditorViews/IntervalPopover.h"
#include "QuorvelEditorViews/MetricSourcePopover.h"
#include "QuorvelEditorViews/Popover.h"
#include "QuorvelEditorViews/StatusPopover.h"
#include "QuorvelEditorViews/TypePopover.h"

#include <QCoreApplication>
#include <QTimer>

#include <memory>

namespace Quorvel {

namespace {

using Part = ActionSentence::Part;

// Widths that fit each popover's widest part: the app-control pickers and their padding.
constexpr int popoverAppControlWidth = 520;
constexpr int pickerPopoverWidth = 480;

QString popoverText(const char *text)
{
    return QCoreApplication::translate("ChipPopovers", text);
}

// Reaches the field through a pointer-to-member, so one helper serves action, onAction and
// offAction; a write copies the whole control, sets that slot and sets the copy back.
EditBinding<Action> actionSlot(const EditBinding<Control> &control,
                               HeapOptional<Action> Control::*slot, Action fallback)
{
    return {[control, slot, fallback] { return (control.get().*slot).value_or(fallback); },
            [control, slot](const Action &action) {
                Control next = control.get();
                next.*slot = action;
                control.set(next);
            }};
}

EditBinding<StatusCheck> checkSlot(const EditBinding<Control> &control)
{
    return {[control] {
                // An unset check reads as the default, so the first edit writes a complete check.
                return control.get().statusCheck.value_or(ActionSentence::defaultStatusCheck());
            },
            [control](const StatusCheck &check) {
                Control next = control.get();
                next.statusCheck = check;
                control.set(next);
            }};
}

} // namespace

int ChipPopovers::width(Part part)
{
    // type and interval fall through to the chip's default width.
    switch (part) {
    case Part::appControl:
        return popoverAppControlWidth;
    case Part::action:
    case Part::onAction:
    case Part::offAction:
    case Part::statusCheck:
    case Part::source:
        return pickerPopoverWidth;
    case Part::type:
    case Part::interval:
        break;
    }
    return Chip::popoverWidth;
}

void ChipPopovers::attach(Chip *chip, Part part, const EditBinding<Control> &binding,
                          DeckEditorClient &client)
{
    chip->setPopoverWidth(width(part));
    // The client outlives the editor's cards and chips: the queued write still lands when the
    // chip that opened the popover is gone by then.
    chip->setContent([&client, part, binding]() -> QWidget * {
        // Made anew on each opening, since the factory runs every time the chip opens; shared
        // ownership keeps it alive for the queued lambda after the popover is gone.
        auto pending = std::make_shared<std::optional<Control>>();
        const EditBinding<Control> deferred{
            [pending, binding] { return pending->has_value() ? **pending : binding.get(); },
            [pending, binding, &client](const Control &control) {
                // Only the first write in a turn schedules a flush; later ones replace the value,
                // so three quick edits become one binding.set with the last.
                const bool queued = pending->has_value();
                *pending = control;
                if (queued)
                    return;
                QTimer::singleShot(0, &client, [pending, binding] {
                    if (!pending->has_value())
                        return;
                    const Control written = **pending;
                    // Emptying pending before the set sends later reads back to the binding, so
                    // the popover then sees what the editor stored.
                    pending->reset();
                    binding.set(written);
                });
            }};
        return make(part, deferred, client);
    });
}

QWidget *ChipPopovers::make(Part part, const EditBinding<Control> &control,
                            DeckEditorClient &client)
{
    switch (part) {
    case Part::type:
        return new TypePopover(control);
    case Part::appControl:
        return new AppControlPopover(control, client);
    case Part::action:
        return new ActionPopover(
            popoverText("Pressing it…"),
            actionSlot(control, &Control::action, ActionSentence::defaultAction()), client);
    case Part::onAction:
        return new ActionPopover(
            popoverText("Turning it on…"),
            actionSlot(control, &Control::onAction, ActionSentence::defaultOnAction()), client);
    case Part::offAction:
        return new ActionPopover(
            popoverText("Turning it off…"),
            actionSlot(control, &Control::offAction, ActionSentence::defaultOffAction()), client);
    case Part::statusCheck:
        return new StatusPopover(checkSlot(control), client);
    case Part::source:
        return new MetricSourcePopover(checkSlot(control), client);
    case Part::interval: {
        const EditBinding<StatusCheck> check = checkSlot(control);
        // The interval popover edits only the check's interval; every other field of the check is
        // copied through unchanged.
        return new IntervalPopover({[check] { return check.get().interval; },
                                    [check](const std::optional<double> &interval) {
                                        StatusCheck next = check.get();
                                        next.interval = interval;
                                        check.set(next);
                                    }});
    }
    }
    // Reached only for a part value outside the enum's listed cases.
    return nullptr;
}

} // namespace Quorvel
