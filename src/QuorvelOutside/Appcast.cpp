/*
 * Reads an update feed and picks the newest acceptable update for this program. parse walks the
 * XML once, filling one AppcastItem between an item's start and end tags from its title, the
 * namespace's version elements and the enclosure's attributes. newestUpdate then keeps only items
 * on an allowed channel with an https download, and compares their versions with compareVersions.
 * compareVersions splits versions into runs of digits and runs of other text, then compares them
 * piece by piece.
 */
#include "QuorvelOutside/Appcast.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

namespace Quorvel::Appcast {

namespace {

const QString sparkleNamespace =
    QStringLiteral("http://www.andymatuschak.org/xml-namespaces/sparkle");
const QString testingChannel = QStringLiteral("testing");

QStringList versionParts(const QString &version)
{
    // Dots, hyphens, plus signs and spaces only separate pieces and are dropped. For example,
    // "2.0-rc1" gives 2, 0, rc and 1.
    static const QRegularExpression parts(QStringLiteral("\\d+|[^\\d.\\-+ ]+"));
    QStringList result;
    for (auto it = parts.globalMatch(version); it.hasNext();)
        result.append(it.next().captured());
    return result;
}

bool isNumber(const QString &part)
{
    return !part.isEmpty() && part.front().isDigit();
}

int comparePart(const QString &a, const QString &b)
{
    if (isNumber(a) && isNumber(b)) {
        // Without leading zeros, the longer number is the larger.
        QString x = a, y = b;
        // For example, "010" and "9" become "10" and "9"; the lengths 2 and 1 decide, so 10 > 9
        // without converting to an integer. "007" and "7" compare as equal.
        while (x.size() > 1 && x.front() == u'0')
            x.remove(0, 1);
        while (y.size() > 1 && y.front() == u'0')
            y.remove(0, 1);
        if (x.size() != y.size())
            return x.size() < y.size() ? -1 : 1;
        return x.compare(y);
    }
    // A number outranks text in the same place, so "1.2" is newer than "1.beta".
    if (isNumber(a) != isNumber(b))
        return isNumber(a) ? 1 : -1;
    return a.compare(b);
}

} // namespace

int compareVersions(const QString &a, const QString &b)
{
    const QStringList x = versionParts(a);
    const QStringList y = versionParts(b);
    for (qsizetype i = 0; i < std::max(x.size(), y.size()); ++i) {
        // When one version runs out, the other's next piece decides. For example, "1.0" against
        // "1.0.1" gives -1 because the extra piece is a number, while "1.0" against "1.0b" gives 1
        // because a trailing text piece such as b marks an earlier version.
        if (i >= x.size())
            return isNumber(y.at(i)) ? -1 : 1;
        if (i >= y.size())
            return isNumber(x.at(i)) ? 1 : -1;
        if (const int order = comparePart(x.at(i), y.at(i)); order != 0)
            return order < 0 ? -1 : 1;
    }
    return 0;
}

std::optional<QList<AppcastItem>> parse(const QByteArray &xml)
{
    QList<AppcastItem> items;
    QXmlStreamReader reader(xml);
    std::optional<AppcastItem> item;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const QStringView name = reader.name();
            const bool sparkle = reader.namespaceUri() == sparkleNamespace;
            // A new item start opens a fresh item; elements before the first item, such as the
            // channel's own title, are skipped.
            if (name == QLatin1String("item")) {
                item = AppcastItem();
            } else if (!item) {
                continue;
            } else if (name == QLatin1String("title") && !sparkle) {
                item->title = reader.readElementText().trimmed();
            } else if (sparkle && name == QLatin1String("version")) {
                item->version = reader.readElementText().trimmed();
            } else if (sparkle && name == QLatin1String("shortVersionString")) {
                item->displayVersion = reader.readElementText().trimmed();
            } else if (sparkle && name == QLatin1String("channel")) {
                item->channel = reader.readElementText().trimmed();
            } else if (name == QLatin1String("enclosure")) {
                const QXmlStreamAttributes attributes = reader.attributes();
                item->download = QUrl(attributes.value(QStringLiteral("url")).toString().trimmed());
                // The enclosure's version attributes only fill what is still empty, so an element
                // read earlier wins, while one that comes after the enclosure overwrites the
                // attribute.
                if (item->version.isEmpty())
                    item->version = attributes.value(sparkleNamespace, QStringLiteral("version"))
                                        .toString()
                                        .trimmed();
                if (item->displayVersion.isEmpty())
                    item->displayVersion =
                        attributes.value(sparkleNamespace, QStringLiteral("shortVersionString"))
                            .toString()
                            .trimmed();
            }
        } else if (reader.isEndElement() && reader.name() == QLatin1String("item") && item) {
            // An item without a version, or with an invalid download URL, is dropped. A missing
            // display version falls back to the version.
            if (item->displayVersion.isEmpty())
                item->displayVersion = item->version;
            if (!item->version.isEmpty() && item->download.isValid())
                items.append(*item);
            item.reset();
        }
    }
    // A malformed document discards every item read so far.
    if (reader.hasError())
        return std::nullopt;
    return items;
}

std::optional<AppcastItem> newestUpdate(const QList<AppcastItem> &items, const QString &current,
                                        bool testing)
{
    std::optional<AppcastItem> newest;
    for (const AppcastItem &item : items) {
        // An item with no channel is always a candidate; one with a channel counts only when
        // testing is asked and the channel is the testing one.
        if (item.channel && !(testing && *item.channel == testingChannel))
            continue;
        if (item.download.scheme() != QLatin1String("https") || item.download.host().isEmpty())
            continue;
        if (compareVersions(item.version, current) <= 0)
            continue;
        // Only versions strictly newer than the current one count; on equal versions the earlier
        // item is kept.
        if (!newest || compareVersions(item.version, newest->version) > 0)
            newest = item;
    }
    return newest;
}

} // namespace Quorvel::Appcast
