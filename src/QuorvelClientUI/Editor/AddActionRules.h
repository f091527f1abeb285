#pragma once

#include "QuorvelCore/Model/Control.h"

#include <QSet>
#include <QString>

#include <vector>

namespace Quorvel::AddActionRules {

// Trims spaces and tabs only: a line break inside a name or command is the user's.
QString trimSpacesAndTabs(const QString &text);
// The ids the editor's actions hold, which a new action's id must not take.
QSet<QString> usedIDs(const std::vector<Control> &existing);

} // namespace Quorvel::AddActionRules
