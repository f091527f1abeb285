#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <initializer_list>

namespace Quorvel {

// The ids of every row of the working copy, counted as the deck rules compare ids (two that
// differ only in their Unicode normalisation are one id; two empty ids are too). How many rows
// use an id is then found at once: asked of each row, comparing its id with every other row's
// took the square of the deck's size (44 s for the problems of 11,000 rows).
class RowIDs {
public:
    // Implicit, so that a list of ids can be given where the rows' ids are asked for.
    RowIDs(const QStringList &ids);
    RowIDs(std::initializer_list<QString> ids) : RowIDs(QStringList(ids)) {}

    // How many rows use the id.
    int count(const QString &id) const;
    // No id is used by more than one row.
    bool eachOnce() const { return m_shared == 0; }

private:
    QHash<QString, int> m_counts;
    // Ids used by more than one row.
    int m_shared = 0;
};

} // namespace Quorvel
