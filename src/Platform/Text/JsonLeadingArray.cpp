#include "Platform/Text/JsonLeadingArray.h"

#include <QJsonArray>

#include <utility>

namespace Quorvel {

namespace {

// Qt indents by four spaces a level; the array's elements are two levels in.
constexpr QByteArrayView elementIndent("        ");

bool isIndented(QJsonDocument::JsonFormat format)
{
    return format == QJsonDocument::Indented;
}

// How Qt writes an empty array one level in: its brackets are on lines of their own.
QByteArrayView emptyArray(QJsonDocument::JsonFormat format)
{
    return isIndented(format) ? QByteArrayView("[\n    ]") : QByteArrayView("[]");
}

} // namespace

JsonLeadingArray::JsonLeadingArray(const QString &key, const QJsonObject &others,
                                   QJsonDocument::JsonFormat format, Sink sink)
    : m_format(format), m_sink(std::move(sink))
{
    Q_ASSERT(!others.contains(key));
    // Qt writes the object with an empty array, and the elements go in its place: what comes
    // before it is the object with that member alone, up to where the array starts.
    const QByteArray alone = QJsonDocument(QJsonObject{{key, QJsonArray()}}).toJson(format);
    const QByteArray closing = isIndented(format) ? "\n}\n" : "}";
    const qsizetype head = alone.size() - closing.size() - emptyArray(format).size();
    QJsonObject whole = others;
    whole.insert(key, QJsonArray());
    const QByteArray text = QJsonDocument(whole).toJson(format);
    // Holds when key sorts first.
    Q_ASSERT(QByteArrayView(text).startsWith(QByteArrayView(alone).first(head)));
    Q_ASSERT(QByteArrayView(text).sliced(head).startsWith(emptyArray(format)));
    // "[" then, indented, the line break after it.
    const qsizetype opening = isIndented(format) ? 2 : 1;
    m_sink(QByteArrayView(text).first(head + opening));
    m_tail = text.sliced(head + opening);
}

void JsonLeadingArray::append(const QJsonObject &element)
{
    const QByteArray text = QJsonDocument(element).toJson(m_format);
    if (!isIndented(m_format)) {
        if (!std::exchange(m_empty, false))
            m_sink(",");
        m_sink(text);
        return;
    }
    if (!std::exchange(m_empty, false))
        m_sink(",\n");
    // Qt writes the element alone at the outermost level and ends it with a line break. JSON text
    // holds no raw line break inside a string, so each one starts a line to indent.
    QByteArray indented;
    indented.reserve(text.size() + text.size() / 4);
    indented.append(elementIndent);
    const QByteArrayView lines = QByteArrayView(text).chopped(1);
    qsizetype from = 0;
    for (qsizetype at = lines.indexOf('\n'); at >= 0; at = lines.indexOf('\n', from)) {
        indented.append(lines.sliced(from, at + 1 - from));
        indented.append(elementIndent);
        from = at + 1;
    }
    indented.append(lines.sliced(from));
    m_sink(indented);
}

void JsonLeadingArray::finish()
{
    // Indented, the last element's line ends before the array's closing line.
    if (!m_empty && isIndented(m_format))
        m_sink("\n");
    m_sink(m_tail);
}

} // namespace Quorvel
