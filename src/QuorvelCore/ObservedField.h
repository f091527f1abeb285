#pragma once

#include <optional>

namespace Quorvel {

// The one rule for the observed fields of the owner objects: a value is stored, and the field's
// change signal emitted, only when it differs from the current one. Returns whether it did.
template<typename Owner, typename Value>
bool assignObserved(Owner *owner, Value &field, const Value &value, void (Owner::*changed)())
{
    if (field == value)
        return false;
    field = value;
    emit(owner->*changed)();
    return true;
}

// The same for an optional field given a value: compared and copied as it is. Made into an
// optional first, a value a host sent (a deck or a catalog at the message limit) was copied once
// more only to be compared.
template<typename Owner, typename Value>
bool assignObserved(Owner *owner, std::optional<Value> &field, const Value &value,
                    void (Owner::*changed)())
{
    if (field == value)
        return false;
    field = value;
    emit(owner->*changed)();
    return true;
}

// The same rule for one element of an observed set: the signal only when the set changed.
template<typename Owner, typename Set, typename Element>
bool insertObserved(Owner *owner, Set &field, const Element &element, void (Owner::*changed)())
{
    if (field.contains(element))
        return false;
    field.insert(element);
    emit(owner->*changed)();
    return true;
}

template<typename Owner, typename Set, typename Element>
bool removeObserved(Owner *owner, Set &field, const Element &element, void (Owner::*changed)())
{
    if (!field.remove(element))
        return false;
    emit(owner->*changed)();
    return true;
}

// With a signal for the element too, that one first: a listener that redraws what the element
// shows takes the set's signal after it as a change it has drawn already. Told the other way
// round, a view kept that belief for the set's next change (every run's end as its link ended)
// and drew nothing.
template<typename Owner, typename Set, typename Element>
bool insertObserved(Owner *owner, Set &field, const Element &element, void (Owner::*changed)(),
                    void (Owner::*elementChanged)(const Element &))
{
    if (field.contains(element))
        return false;
    field.insert(element);
    emit(owner->*elementChanged)(element);
    emit(owner->*changed)();
    return true;
}

template<typename Owner, typename Set, typename Element>
bool removeObserved(Owner *owner, Set &field, const Element &element, void (Owner::*changed)(),
                    void (Owner::*elementChanged)(const Element &))
{
    if (!field.remove(element))
        return false;
    emit(owner->*elementChanged)(element);
    emit(owner->*changed)();
    return true;
}

} // namespace Quorvel
