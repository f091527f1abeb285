#pragma once

#include "QuorvelCore/Model/Control.h"

#include <memory>
#include <utility>

namespace Quorvel {

// An action that is read, never changed, by whoever holds it: a row's original and the deck it
// was loaded from hold the same one, and the problems' table refers to it rather than copying it.
// Holding one is as cheap as a pointer; it is either none or an action, as an optional is, and
// two compare by the actions they hold.
class SharedControl {
public:
    SharedControl() = default;
    // A copy of its own.
    explicit SharedControl(Control control)
        : m_control(std::make_shared<const Control>(std::move(control)))
    {
    }
    // The action kept inside what owner keeps alive (an action of a deck held by owner).
    template<typename Owner>
    SharedControl(const std::shared_ptr<Owner> &owner, const Control &inside)
        : m_control(owner, &inside)
    {
    }

    bool has_value() const { return m_control != nullptr; }
    explicit operator bool() const { return has_value(); }
    const Control &operator*() const { return *m_control; }
    const Control *operator->() const { return m_control.get(); }
    // Whether both hold the very same action, not an equal one.
    bool isSameAs(const SharedControl &other) const { return m_control == other.m_control; }

    friend bool operator==(const SharedControl &a, const SharedControl &b)
    {
        if (a.m_control == b.m_control)
            return true;
        return a.has_value() && b.has_value() && *a == *b;
    }

private:
    std::shared_ptr<const Control> m_control;
};

} // namespace Quorvel
