/*
 * Picks one status phrase for a card, checking in a fixed order: a new row first, then a row with
 * no live state, then a busy host, then the control's type.
 */
#include "QuorvelEditorViews/CardStateLine.h"

#include "QuorvelWidgets/ShownText.h"

#include <QCoreApplication>

namespace Quorvel {

QString CardStateLine::text(const EditableControl &row, const std::optional<ControlState> &live)
{
    const QString changed = QCoreApplication::translate("ControlCard", "Changed, not saved");
    if (row.isNew())
        return QCoreApplication::translate("ControlCard", "New, not saved");
    if (!live)
        return row.isChanged() ? changed : QString();
    if (live->isBusy)
        return QCoreApplication::translate("ControlCard", "Working\u2026");
    switch (row.control.type) {
    case ControlType::button:
        return row.isChanged() ? changed : QString();
    case ControlType::toggle:
        // A toggle whose host reports no on/off state shows nothing; with live state a toggle's
        // line never says the row is changed.
        if (!live->isOn)
            return QString();
        return *live->isOn ? QCoreApplication::translate("ControlCard", "On now")
                           : QCoreApplication::translate("ControlCard", "Off now");
    case ControlType::metric:
        break;
    }
    return ShownText::withHiddenShown(live->detail.value_or(QString()));
}

} // namespace Quorvel
