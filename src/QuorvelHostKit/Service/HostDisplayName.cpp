#include "QuorvelHostKit/Service/HostDisplayName.h"

#include <QSysInfo>
#include <QTextBoundaryFinder>

namespace Quorvel {

QString hostDisplayName(const QString &prettyName)
{
    QString name = prettyName.trimmed();
    if (name.isEmpty()) {
        name = QSysInfo::machineHostName().trimmed();
    }
    if (name.isEmpty()) {
        name = QStringLiteral("Quorvel");
    }
    return clipToUtf8Bytes(name, serviceNameMaxBytes);
}

QString clipToUtf8Bytes(const QString &text, qsizetype maxBytes)
{
    // Cut only between user-perceived characters, so that no half of a flag, an emoji sequence
    // or a letter with its accents is left at the end of the name.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    while (graphemes.toNextBoundary() != -1) {
        const qsizetype next = graphemes.position();
        if (QStringView(text).left(next).toUtf8().size() > maxBytes) {
            break;
        }
        end = next;
    }
    return text.left(end);
}

} // namespace Quorvel
