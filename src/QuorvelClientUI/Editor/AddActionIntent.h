#pragma once

#include "QuorvelCore/Model/Control.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace Quorvel {

// The kinds of new action the add-action sheet's first step offers, and what each is called,
// shows and explains.
class AddActionIntent {
    Q_DECLARE_TR_FUNCTIONS(AddActionFlow)

public:
    enum class Kind { appSwitch, appControl, shortcut, command, value };
    static constexpr std::array<Kind, 5> all{Kind::appSwitch, Kind::appControl, Kind::shortcut,
                                             Kind::command, Kind::value};

    static QString rawValue(Kind intent);
    static std::optional<Kind> fromRawValue(const QString &rawValue);
    static QString title(Kind intent);
    static QString symbol(Kind intent);
    static ControlType badgeType(Kind intent);
    // The card's explanation from what the host offers.
    static QString subtitle(Kind intent, int shortcutCount, const QString &hostName,
                            const QStringList &appNames);
    // The kind of new action a control is.
    static Kind of(const Control &control);
};

} // namespace Quorvel
