#pragma once

#include "QuorvelClientUI/Editor/EditableControl.h"
#include "QuorvelCore/Model/HostCatalog.h"
#include "QuorvelCore/Model/HostInfo.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace Quorvel {

// The problems the deck editor shows: the title's, and each row's card's, kept with the action
// they are of. A row's are worked out again only when its action, the rows' ids (a shared id is
// a problem of both rows) or the host's catalog or info changed: a large deck's editor asks for
// all of them at each key typed.
class DeckEditorProblems {
public:
    static inline const QString untitledProblem = QStringLiteral("Give these actions a title.");

    // "Give these actions a title." while the title is blank (spaces and tabs only, as the deck
    // rules trim).
    static QStringList deckNameProblems(const QString &deckName);
    // The problems of every row's card, in row order.
    QList<QStringList> rowProblems(const QList<EditableControl> &rows, const QStringList &ids,
                                   const std::optional<HostCatalog> &catalog,
                                   const std::optional<HostInfo> &info) const;

private:
    struct Known {
        Control control;
        QStringList problems;
    };
    mutable QHash<QUuid, Known> m_known;
    mutable QStringList m_knownIDs;
    mutable std::optional<HostCatalog> m_knownCatalog;
    mutable std::optional<HostInfo> m_knownInfo;
};

} // namespace Quorvel
