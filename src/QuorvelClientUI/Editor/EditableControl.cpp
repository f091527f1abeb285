#include "QuorvelClientUI/Editor/EditableControl.h"

namespace Quorvel {

EditableControl EditableControl::loaded(const SharedControl &original)
{
    return EditableControl{QUuid::createUuid(), *original, original};
}

EditableControl EditableControl::added(const Control &control)
{
    return EditableControl{QUuid::createUuid(), control, {}};
}

bool EditableControl::isChanged() const
{
    return !original || !identical(control, *original);
}

namespace {

// QString's own comparison is the character-for-character one; numbers compare as JSON holds
// them.
bool identicalActions(const std::optional<Action> &a, const std::optional<Action> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || (a->type == b->type && a->target == b->target && a->timeout == b->timeout &&
                  a->control == b->control && a->value == b->value);
}

bool identicalChecks(const std::optional<StatusCheck> &a, const std::optional<StatusCheck> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || (a->type == b->type && a->target == b->target && a->interval == b->interval &&
                  a->control == b->control);
}

} // namespace

bool EditableControl::identical(const Control &a, const Control &b)
{
    // Field by field rather than through the JSON of both: the editor asks it of every row at
    // each key typed (the count of unsaved changes), and a large deck's JSON takes milliseconds.
    return a.id == b.id && a.title == b.title && a.type == b.type && a.icon == b.icon &&
           identicalActions(a.action, b.action) && identicalActions(a.onAction, b.onAction) &&
           identicalActions(a.offAction, b.offAction) &&
           identicalChecks(a.statusCheck, b.statusCheck);
}

} // namespace Quorvel
