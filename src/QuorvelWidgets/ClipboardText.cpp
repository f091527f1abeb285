#include "QuorvelWidgets/ClipboardText.h"

#include <QGuiApplication>
#include <QMimeData>

namespace Quorvel {

namespace {

const QString plainText = QStringLiteral("text/plain");

// Whether the unit at `at` is half of a surrogate pair with no partner beside it.
bool isLoneHalf(const QString &text, qsizetype at)
{
    const QChar unit = text.at(at);
    if (unit.isHighSurrogate())
        return at + 1 >= text.size() || !text.at(at + 1).isLowSurrogate();
    if (unit.isLowSurrogate())
        return at == 0 || !text.at(at - 1).isHighSurrogate();
    return false;
}

bool holdsLoneHalf(const QString &text)
{
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (isLoneHalf(text, at))
            return true;
    }
    return false;
}

bool owns(const QClipboard *clipboard, QClipboard::Mode mode)
{
    // The offscreen platform (the tests, the gallery) has no other programs and tells no
    // ownership: every change there is the program's own.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return true;
    switch (mode) {
    case QClipboard::Clipboard:
        return clipboard->ownsClipboard();
    case QClipboard::Selection:
        return clipboard->ownsSelection();
    case QClipboard::FindBuffer:
        return clipboard->ownsFindBuffer();
    }
    return false;
}

} // namespace

void ClipboardText::install()
{
    if (!qApp->findChild<ClipboardText *>(QString(), Qt::FindDirectChildrenOnly))
        new ClipboardText(qApp);
}

ClipboardText::ClipboardText(QObject *parent) : QObject(parent)
{
    connect(QGuiApplication::clipboard(), &QClipboard::changed, this, &ClipboardText::takeOver);
}

QString ClipboardText::carried(const QString &text)
{
    if (!holdsLoneHalf(text))
        return text;
    QString carried = text;
    for (qsizetype at = 0; at < carried.size(); ++at) {
        if (isLoneHalf(text, at))
            carried[at] = QChar::ReplacementCharacter;
    }
    return carried;
}

void ClipboardText::copy(const QString &text, QClipboard::Mode mode)
{
    QGuiApplication::clipboard()->setText(carried(text), mode);
}

void ClipboardText::takeOver(QClipboard::Mode mode)
{
    // Told as the program sets it, before any other program can ask for it; what other programs
    // put there is theirs, and never read here.
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!owns(clipboard, mode))
        return;
    const QMimeData *copied = clipboard->mimeData(mode);
    if (!copied || !copied->hasText())
        return;
    const QString text = copied->text();
    if (!holdsLoneHalf(text))
        return;
    // Set again with the text carried as it can be, every other format as it was. The change
    // this tells holds no lone half, so it ends here.
    auto *carriedData = new QMimeData;
    for (const QString &format : copied->formats()) {
        if (format != plainText)
            carriedData->setData(format, copied->data(format));
    }
    carriedData->setText(carried(text));
    clipboard->setMimeData(carriedData, mode);
}

} // namespace Quorvel
