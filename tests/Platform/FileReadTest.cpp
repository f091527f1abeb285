#include "Platform/Files/FileRead.h"
#include "TestEntry.h"
#include "TestFiles.h"

#include <QLocalServer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Quorvel;
using namespace Quorvel::TestFiles;

namespace {

// What a read case puts at the path.
enum class ReadPlaced {
    smallFile,
    fileAtTheLimit,
    fileOneByteOver,
    sparse2GiB,
    nothing,
    folder,
    pipeWithoutWriter,
    pipeWithWriter,
    linkToAPipe,
    socket,
    zeroDevice,
    linkLoop,
    mode000,
    growingPastTheLimit,
};

// The limit every case reads with; the small file holds less.
constexpr qsizetype fileReadLimit = 64;
const QByteArray fileReadText = "{\"deck_name\": \"Desk\"}\n";

} // namespace

// The one reader of the program's files: the limit holds whatever stands at the path, and
// anything but a regular file is refused before a byte of it is read, with what it is, without
// holding the caller (a pipe without a writer, a device that never ends). Each refusal tells a
// failure that lasts until someone changes the file from a missing file.
class FileReadTest : public QObject {
    Q_OBJECT

private slots:
    void readsOnlyARegularFileWithinItsLimit_data()
    {
        QTest::addColumn<ReadPlaced>("placed");
        QTest::addColumn<bool>("read");
        QTest::addColumn<int>("error");
        QTest::addColumn<FileRead::Kind>("kind");
        QTest::addColumn<bool>("lasts");
        QTest::addColumn<QString>("problem");
        using Kind = FileRead::Kind;
        QTest::newRow("a small file")
            << ReadPlaced::smallFile << true << 0 << Kind::file << false << QString();
        QTest::newRow("a file of exactly the limit")
            << ReadPlaced::fileAtTheLimit << true << 0 << Kind::file << false << QString();
        QTest::newRow("a file one byte over the limit")
            << ReadPlaced::fileOneByteOver << false << EFBIG << Kind::file << true
            << QStringLiteral("larger than 64 bytes (65 bytes)");
        QTest::newRow("a sparse file of 2 GiB")
            << ReadPlaced::sparse2GiB << false << EFBIG << Kind::file << true
            << QStringLiteral("larger than 64 bytes (2147483648 bytes)");
        // A file that tells no size (as /proc's do) and holds more than the limit: refused once
        // one byte more than the limit has come.
        QTest::newRow("a file that grows past the limit as it is read")
            << ReadPlaced::growingPastTheLimit << false << EFBIG << Kind::file << true
            << QStringLiteral("larger than 64 bytes");
        QTest::newRow("nothing") << ReadPlaced::nothing << false << ENOENT << Kind::file << false
                                 << QStringLiteral("No such file or directory");
        QTest::newRow("a folder") << ReadPlaced::folder << false << EISDIR << Kind::folder << true
                                  << QStringLiteral("a folder, not a file");
        QTest::newRow("a named pipe without a writer")
            << ReadPlaced::pipeWithoutWriter << false << EINVAL << Kind::pipe << true
            << QStringLiteral("a named pipe, not a file");
        QTest::newRow("a named pipe with a writer")
            << ReadPlaced::pipeWithWriter << false << EINVAL << Kind::pipe << true
            << QStringLiteral("a named pipe, not a file");
        QTest::newRow("a link to a named pipe")
            << ReadPlaced::linkToAPipe << false << EINVAL << Kind::pipe << true
            << QStringLiteral("a named pipe, not a file");
        QTest::newRow("a socket") << ReadPlaced::socket << false << EINVAL << Kind::socket << true
                                  << QStringLiteral("a socket, not a file");
        QTest::newRow("a device that never ends")
            << ReadPlaced::zeroDevice << false << EINVAL << Kind::device << true
            << QStringLiteral("a device, not a file");
        QTest::newRow("a loop of links")
            << ReadPlaced::linkLoop << false << ELOOP << Kind::file << true
            << QStringLiteral("Too many levels of symbolic links");
        QTest::newRow("mode 000") << ReadPlaced::mode000 << false << EACCES << Kind::file << true
                                  << QStringLiteral("Permission denied");
    }

    void readsOnlyARegularFileWithinItsLimit()
    {
        QFETCH(ReadPlaced, placed);
        QFETCH(bool, read);
        QFETCH(int, error);
        QFETCH(FileRead::Kind, kind);
        QFETCH(bool, lasts);
        QFETCH(QString, problem);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QString path = folder.filePath(QStringLiteral("deck.json"));
        const QByteArray name = QFile::encodeName(path);
        QByteArray expected;
        QLocalServer server;
        int writer = -1;
        const auto closeWriter = qScopeGuard([&] {
            if (writer >= 0)
                ::close(writer);
        });
        switch (placed) {
        case ReadPlaced::smallFile:
            expected = fileReadText;
            QVERIFY(writeFile(path, expected));
            break;
        case ReadPlaced::fileAtTheLimit:
            expected = QByteArray(fileReadLimit, 'a');
            QVERIFY(writeFile(path, expected));
            break;
        case ReadPlaced::fileOneByteOver:
            QVERIFY(writeFile(path, QByteArray(fileReadLimit + 1, 'a')));
            break;
        case ReadPlaced::sparse2GiB:
            QVERIFY(writeSparseFile(path, qint64(2) << 30));
            break;
        case ReadPlaced::growingPastTheLimit:
            // The process's own status: no size told, several hundred bytes read.
            path = QStringLiteral("/proc/self/status");
            break;
        case ReadPlaced::nothing:
            break;
        case ReadPlaced::folder:
            QVERIFY(QDir().mkpath(path));
            break;
        case ReadPlaced::pipeWithoutWriter:
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
            break;
        case ReadPlaced::pipeWithWriter:
        case ReadPlaced::linkToAPipe: {
            const QString pipe = folder.filePath(QStringLiteral("pipe"));
            QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
            writer = ::open(QFile::encodeName(pipe).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            QVERIFY(writer >= 0);
            QCOMPARE(::write(writer, fileReadText.constData(), size_t(fileReadText.size())),
                     ssize_t(fileReadText.size()));
            if (placed == ReadPlaced::linkToAPipe)
                QVERIFY(QFile::link(pipe, path));
            else
                QCOMPARE(::rename(QFile::encodeName(pipe).constData(), name.constData()), 0);
            break;
        }
        case ReadPlaced::socket:
            server.setSocketOptions(QLocalServer::UserAccessOption);
            QVERIFY(server.listen(path));
            break;
        case ReadPlaced::zeroDevice: {
            const QString device = folder.filePath(QStringLiteral("zero"));
            if (!makeZeroDevice(device))
                QSKIP("devices can be made as root only");
            QVERIFY(QFile::link(device, path));
            break;
        }
        case ReadPlaced::linkLoop:
            QVERIFY(QFile::link(path, path));
            break;
        case ReadPlaced::mode000:
            QVERIFY(writeFile(path, fileReadText));
            QVERIFY(QFile::setPermissions(path, {}));
            break;
        }

        const qint64 readBefore = bytesReadByThisProcess();
        FileRead result;
        {
            const PermissionsBind permissions;
            QVERIFY(permissions.bound() || ::geteuid() != 0);
            result = FileRead::read(path, fileReadLimit);
        }
        const qint64 readBytes = bytesReadByThisProcess() - readBefore;

        QCOMPARE(result.bytes.has_value(), read);
        if (read)
            QCOMPARE(*result.bytes, expected);
        QCOMPARE(result.error, error);
        QCOMPARE(result.kind, kind);
        QCOMPARE(result.lasts(), lasts);
        QCOMPARE(result.missing(), placed == ReadPlaced::nothing);
        QCOMPARE(result.problem(), problem);
        // Nothing read past the limit: a refused file is read at most to one byte over it.
        QVERIFY2(readBytes <= 2 * fileReadLimit + 1024,
                 qPrintable(QStringLiteral("%1 bytes read").arg(readBytes)));
        // What a writer put in a pipe is left for whoever reads it.
        if (writer >= 0) {
            QByteArray left(fileReadText.size() + 1, '\0');
            QCOMPARE(::read(writer, left.data(), size_t(left.size())),
                     ssize_t(fileReadText.size()));
        }
    }

    // The first bytes of a longer file (a program's first line): no failure past the count, but
    // only a regular file.
    void readsTheStartOfARegularFile()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString script = folder.filePath(QStringLiteral("script"));
        QVERIFY(writeFile(script, "#!/bin/sh\necho lights\n" + QByteArray(4096, '#')));
        const FileRead start = FileRead::start(script, 10);
        QCOMPARE(start.bytes, std::optional(QByteArray("#!/bin/sh\n")));

        const QString pipe = folder.filePath(QStringLiteral("pipe"));
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        const FileRead fromPipe = FileRead::start(pipe, 10);
        QVERIFY(!fromPipe.bytes);
        QCOMPARE(fromPipe.kind, FileRead::Kind::pipe);
    }
};

QUORVEL_GUILESS_TEST_MAIN(FileReadTest)
#include "FileReadTest.moc"
