#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTest>

namespace EditorTest {

// Another program (xclip) takes the clipboard or the primary selection with the text as UTF-8,
// as when the user copies or selects there.
inline bool copyElsewhere(const QByteArray &text,
                          const QString &selection = QStringLiteral("clipboard"))
{
    QProcess other;
    other.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), selection,
                                          QStringLiteral("-t"), QStringLiteral("UTF8_STRING")});
    if (!other.waitForStarted())
        return false;
    other.write(text);
    other.closeWriteChannel();
    return other.waitForFinished() && other.exitCode() == 0;
}

// What another program (xclip) reads from this program's clipboard or primary selection, as
// UTF-8; this program answers it meanwhile.
inline QByteArray readElsewhere(const QString &selection)
{
    QProcess other;
    other.start(QStringLiteral("xclip"),
                {QStringLiteral("-o"), QStringLiteral("-selection"), selection,
                 QStringLiteral("-t"), QStringLiteral("UTF8_STRING")});
    if (!other.waitForStarted() ||
        !QTest::qWaitFor([&other] { return other.state() == QProcess::NotRunning; }, 10000))
        return "xclip did not answer";
    return other.readAllStandardOutput();
}

} // namespace EditorTest
