/*
 * Keeps each application's answer about running actions from links, read once from the client
 * settings on construction and written back whole on each change. Readable entries are held sorted
 * by name in m_entries; unreadable ones sit in m_unread and are saved back untouched until record
 * or forget for that id drops them. Every change sorts, saves and emits entriesChanged.
 */
#include "QuorvelOutside/LinkApprovals.h"

#include "Platform/Files/SettingsSwitch.h"
#include "QuorvelClientUI/ClientSettings.h"

#include <QCollator>
#include <QVariantMap>

#include <algorithm>

namespace Quorvel {

namespace {

const QString nameKey = QStringLiteral("name");
const QString allowedKey = QStringLiteral("allowed");

// By name in the user's language, ignoring case; equal names keep their order.
void sortByName(QList<LinkApprovals::Entry> &entries)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(entries.begin(), entries.end(),
                     [&collator](const LinkApprovals::Entry &a, const LinkApprovals::Entry &b) {
                         return collator.compare(a.name, b.name) < 0;
                     });
}

} // namespace

LinkApprovals::LinkApprovals(QObject *parent) : QObject(parent)
{
    const QVariant stored = openClientSettings()->value(settingsKey);
    // Anything other than a map under the key, nothing stored included, gives no entries, and the
    // next save replaces it.
    if (stored.metaType().id() != QMetaType::QVariantMap)
        return;
    const QVariantMap apps = stored.toMap();
    for (auto it = apps.cbegin(); it != apps.cend(); ++it) {
        const QVariantMap fields = it.value().toMap();
        // Only a stored Bool is a decision (the map is stored typed, so the program's own
        // decisions always are); anything else is none, and the application is asked again.
        const QVariant allowed = fields.value(allowedKey);
        if (it.value().metaType().id() != QMetaType::QVariantMap ||
            allowed.metaType().id() != QMetaType::Bool) {
            // A missing "allowed" is kept quietly; one of another type is also reported.
            if (allowed.isValid())
                SettingsSwitch::tellNotUnderstood(
                    settingsKey + u'/' + it.key(), allowed,
                    QStringLiteral("asks again before that app's links run anything"));
            m_unread.insert(it.key(), it.value());
            continue;
        }
        const QVariant name = fields.value(nameKey);
        // A name that isn't a string falls back to the application id.
        m_entries.append({it.key(),
                          name.metaType().id() == QMetaType::QString ? name.toString() : it.key(),
                          allowed.toBool()});
    }
    sortByName(m_entries);
}

std::optional<bool> LinkApprovals::decision(const QString &appID) const
{
    for (const Entry &entry : m_entries) {
        if (entry.appID == appID)
            return entry.allowed;
    }
    return std::nullopt;
}

void LinkApprovals::record(const QString &appID, const QString &name, bool allowed)
{
    // Removing first keeps at most one entry per id, and dropping it from m_unread lets the new
    // answer replace an unreadable one.
    m_entries.removeIf([&appID](const Entry &entry) { return entry.appID == appID; });
    m_unread.remove(appID);
    m_entries.append({appID, name, allowed});
    sortAndSave();
}

void LinkApprovals::forget(const QString &appID)
{
    m_entries.removeIf([&appID](const Entry &entry) { return entry.appID == appID; });
    m_unread.remove(appID);
    sortAndSave();
}

void LinkApprovals::sortAndSave()
{
    sortByName(m_entries);
    // Unreadable entries go in first, so a readable entry of the same id would overwrite it;
    // record and forget already drop them.
    QVariantMap apps = m_unread;
    for (const Entry &entry : m_entries)
        apps.insert(entry.appID, QVariantMap{{nameKey, entry.name}, {allowedKey, entry.allowed}});
    openClientSettings()->setValue(settingsKey, apps);
    emit entriesChanged();
}

} // namespace Quorvel
