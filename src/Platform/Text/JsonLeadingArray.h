#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <functional>

namespace Quorvel {

// The text QJsonDocument writes of an object whose first member (keys sorted) is an array of
// objects, made with the array's elements given one at a time, so that the whole tree is never
// held: only the element being written is. The text goes to a sink in pieces, byte for byte as
// Qt writes the whole object in the format asked for.
class JsonLeadingArray {
public:
    // Takes each piece of the text in order.
    using Sink = std::function<void(QByteArrayView)>;

    // The object's array is named key; others holds its other members, whose keys all sort
    // after key. The text up to the array's first element goes to the sink at once.
    JsonLeadingArray(const QString &key, const QJsonObject &others,
                     QJsonDocument::JsonFormat format, Sink sink);

    // The array's next element.
    void append(const QJsonObject &element);
    // The text after the array's last element; nothing is appended after it.
    void finish();

private:
    QJsonDocument::JsonFormat m_format;
    Sink m_sink;
    // The array's closing bracket and the members that follow it.
    QByteArray m_tail;
    bool m_empty = true;
};

} // namespace Quorvel
