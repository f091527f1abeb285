/*
 * Reads a start's wishes from command-line arguments and turns them back into
 * org.freedesktop.Application calls for the copy that runs. fromArguments sets the flags and
 * collects links through linkFrom, which keeps only this program's scheme. calls() sends the flags
 * as actions and the links as one open, each carrying the sender process in its platform data.
 */
#include "Quorvel/LaunchRequest.h"

#include "Platform/Text/OutsideText.h"
#include "Quorvel/AppLogging.h"

namespace Quorvel {

LaunchRequest LaunchRequest::fromArguments(const QStringList &arguments)
{
    LaunchRequest request;
    for (const QString &argument : arguments) {
        if (argument == QLatin1String(showOnboardingArgument)) {
            request.showOnboarding = true;
        } else if (argument.startsWith(QLatin1String(settingsTabPrefix))) {
            request.showSettings = true;
        } else if (argument == QLatin1String(openDeckEditorArgument)) {
            request.openDeckEditor = true;
        } else if (!argument.startsWith(u'-')) {
            if (const std::optional<QUrl> link = linkFrom(argument))
                request.links.append(*link);
        }
    }
    return request;
}

std::optional<QUrl> LaunchRequest::linkFrom(const QString &text)
{
    const QUrl url(text);
    // The comparison ignores case, so "QUORVEL:x" passes; text with no scheme gives an empty one
    // and is logged.
    if (url.scheme().compare(QLatin1String(linkScheme), Qt::CaseInsensitive) != 0) {
        qCInfo(lcApp).noquote() << "Not a link of this program:" << OutsideText::forLog(text);
        return std::nullopt;
    }
    if (url.isValid())
        return url;
    // Every character after the scheme, escaped, becomes the path of a link that reads back the
    // same on the other side of the bus, and that names no action.
    const QString rest = text.mid(text.indexOf(u':') + 1);
    return QUrl(QLatin1String(linkScheme) + u':' +
                QString::fromLatin1(QUrl::toPercentEncoding(rest)));
}

QVariantMap LaunchRequest::platformData() const
{
    QVariantMap data;
    // With no sender, the map stays empty.
    if (senderProcess)
        data.insert(QString::fromLatin1(senderProcessKey), *senderProcess);
    return data;
}

ApplicationCalls LaunchRequest::calls() const
{
    ApplicationCalls calls;
    const QVariantMap data = platformData();
    // Plain activation is sent only when nothing else is asked; the actions follow in a fixed
    // order, then one open with all links.
    if (!asksForMore())
        calls.activate(data);
    if (showOnboarding)
        calls.activateAction(QString::fromLatin1(showOnboardingAction), {}, data);
    if (showSettings)
        calls.activateAction(QString::fromLatin1(showSettingsAction), {}, data);
    if (openDeckEditor)
        calls.activateAction(QString::fromLatin1(openDeckEditorAction), {}, data);
    if (!links.isEmpty()) {
        QStringList uris;
        for (const QUrl &link : links)
            uris.append(link.toString(QUrl::FullyEncoded));
        calls.open(uris, data);
    }
    return calls;
}

} // namespace Quorvel
