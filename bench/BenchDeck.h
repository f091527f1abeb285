#pragma once

// Decks the host benchmarks serve.

#include "QuorvelCore/Model/Deck.h"

namespace Quorvel::Bench {

// A deck of `checks` controls of one type, each with the same status check: every check is a
// program to launch and collect.
inline Deck deckOfChecks(int checks, ControlType type, StatusCheck::Kind kind,
                         const QString &target, double interval)
{
    Deck deck{QStringLiteral("Checks"), {}};
    for (int i = 0; i < checks; ++i) {
        Control control;
        control.id = QStringLiteral("check-%1").arg(i);
        control.title = control.id;
        control.type = type;
        control.statusCheck = StatusCheck{kind, target, interval, std::nullopt};
        deck.controls.push_back(control);
    }
    return deck;
}

} // namespace Quorvel::Bench
