#pragma once

#include "QuorvelEditorViews/EditBinding.h"

namespace EditorTest {

// A value that a popover edits, as the card's working copy would hold it, with the number of
// times it was written.
template<typename T> struct Held {
    T value;
    int writes = 0;
    Quorvel::EditBinding<T> binding()
    {
        return {[this] { return value; },
                [this](const T &next) {
                    value = next;
                    ++writes;
                }};
    }
};

} // namespace EditorTest
