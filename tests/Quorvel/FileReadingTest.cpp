#include "Platform/Files/FileRead.h"
#include "Platform/Files/KeptAside.h"
#include "Platform/Files/PendingWrite.h"
#include "Platform/Files/SettingsFile.h"
#include "Platform/Session/HomeLock.h"
#include "QuorvelClientUI/DeckCache.h"
#include "QuorvelCore/Keychain/KeychainTokenStore.h"
#include "QuorvelCore/Keychain/PairingCodeFile.h"
#include "QuorvelCore/Model/WireCodec.h"
#include "QuorvelHostKit/Service/DeckStore.h"
#include "QuorvelHostKit/Service/HostDeckFile.h"
#include "QuorvelHostKit/Service/HostEditingSetting.h"
#include "QuorvelHostKit/Service/HostTokenStore.h"
#include "QuorvelOutside/LinkApprovals.h"
#include "TestEntry.h"
#include "TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace Quorvel;
using namespace Quorvel::TestFiles;
using namespace std::chrono_literals;

namespace {

// What the program did with a file it read.
enum class ReadOutcome {
    // It took what the file says.
    used,
    // It moved the file aside under a name of its own and went on without it (or with what it
    // could read from it).
    keptAsideOf,
    // It went on without the file and left it where it is.
    left,
    // The program ended its read; what it made of the file depends on who runs it.
    ended,
};

// When the program reads the file.
enum class ReadMoment { atStart, whileRunning };

// The readingForms a file takes when a person, a backup or another program puts something at its
// path.
enum class ReadForm {
    deviceLink,
    pipeWithoutWriter,
    pipeWithWriter,
    sparse2GiB,
    folder,
    mode000,
    anotherOwner,
    invalidUtf8,
    byteOrderMark,
    crlf,
    comments,
    trailingComma,
    duplicateKeys,
    noteAfterValue,
    writeByRename,
};

// The formats of the readFiles' text, for the readingForms that change text.
enum class ReadFormat { json, ini, code, id, folder };

struct ReadFormInfo {
    ReadForm form;
    const char *name;
};

const QList<ReadFormInfo> readingForms{
    {ReadForm::deviceLink, "a link to a device"},
    {ReadForm::pipeWithoutWriter, "a named pipe without a writer"},
    {ReadForm::pipeWithWriter, "a named pipe with a writer"},
    {ReadForm::sparse2GiB, "a sparse file of 2 GiB"},
    {ReadForm::folder, "a folder"},
    {ReadForm::mode000, "mode 000"},
    {ReadForm::anotherOwner, "another owner's file of mode 600"},
    {ReadForm::invalidUtf8, "bytes that are not UTF-8"},
    {ReadForm::byteOrderMark, "a byte order mark"},
    {ReadForm::crlf, "line ends of two bytes"},
    {ReadForm::comments, "a comment"},
    {ReadForm::trailingComma, "a trailing comma"},
    {ReadForm::duplicateKeys, "a key given twice"},
    {ReadForm::noteAfterValue, "a note after the value"},
    {ReadForm::writeByRename, "an editor's write by rename"},
};

const QString tableService = KeychainTokenStore::defaultService;
const QString tableAccount = QStringLiteral("studio-id");
const PairingToken tableCode = *PairingToken::parse(QStringLiteral("ABCDEFGHJKMNPQRSTUVWXYZ2"));
const QString tableHostID = QStringLiteral("3F2A7C1E-9B4D-4E6A-8C2B-5D1F0A9E7B3C");
const QString tableApp = QStringLiteral("org.example.Player");
// The settings file holding one approval, as the program writes it (made at the start).
QByteArray tableApprovals;
// Quick enough that a case waits a few checks of a watcher in a fraction of a second.
const DeckWatcher::Timings readingWatch{1ms, 20ms};

QString quorvelData()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Quorvel");
}

// The deck the table's deck files hold.
const QByteArray tableDeckText =
    "{\n\"deck_name\": \"Desk\",\n\"controls\": [{\"id\": \"hello\", \"title\": \"Hello\", "
    "\"type\": \"button\", \"action\": {\"type\": \"shell\", \"target\": \"echo hi\"}}]\n}\n";

Deck tableDeck()
{
    return DeckStore::parse(tableDeckText).value_or(Deck());
}

// A reader of one file while the program runs: made before the file is put in place, then
// asked to read again (a watcher's next checks, the next read of a file read at each use).
class RunningFileRead {
public:
    virtual ~RunningFileRead() = default;
    // Reads, or waits until the program has, and says what it made of the file.
    virtual bool readAgain() = 0;
};

// One file the program reads, and how the program reads it. A new file joins the table with an
// entry in readFiles().
struct ReadFile {
    QString name;
    std::function<QString()> path;
    ReadFormat format;
    // What the program writes there (for a folder: the folder is made with what it holds).
    std::function<QByteArray()> valid;
    // The program's read at start: whether it took what a valid file says.
    std::function<bool()> readAtStart;
    // The read while running, for a file watched or read at each use; none when it is read at
    // start only.
    std::function<std::unique_ptr<RunningFileRead>()> whileRunning;
    // What the program does with a file it can't read as it stands.
    ReadOutcome withUnreadable;
};

// Watches a file through a watcher of the program's, settled on its valid bytes: each read again
// waits for two more checks of it, and for what they queued.
class WatchedFileRead : public RunningFileRead {
public:
    WatchedFileRead(std::function<DeckWatcher *()> watcher, std::function<bool()> took)
        : m_watcher(std::move(watcher)), m_took(std::move(took))
    {}
    bool readAgain() override
    {
        QSignalSpy checks(m_watcher(), &DeckWatcher::checked);
        if (!QTest::qWaitFor([&] { return checks.count() >= 2; }, 10000))
            qFatal("the watcher did not check the file");
        QCoreApplication::processEvents();
        return m_took();
    }

private:
    std::function<DeckWatcher *()> m_watcher;
    std::function<bool()> m_took;
};

// A file read at each use: each read again reads it anew.
class EachUseFileRead : public RunningFileRead {
public:
    explicit EachUseFileRead(std::function<bool()> read) : m_read(std::move(read)) {}
    bool readAgain() override { return m_read(); }

private:
    std::function<bool()> m_read;
};

// The host's deck file, watched while the host runs.
class WatchedDeckFile : public RunningFileRead {
public:
    WatchedDeckFile() : m_file(PendingWrite::Timings{}, readingWatch)
    {
        std::optional<QString> problem;
        m_deck = m_file.load(problem);
        m_file.startWatching(
            [this](const QByteArray &bytes) {
                if (const std::optional<Deck> deck = DeckStore::parse(bytes))
                    m_deck = *deck;
                else
                    m_deck.reset();
            },
            [this](const FileRead &) { m_deck.reset(); });
    }
    bool readAgain() override
    {
        return WatchedFileRead([this] { return m_file.watcher(); },
                               [this] { return m_deck == tableDeck(); })
            .readAgain();
    }

private:
    HostDeckFile m_file;
    std::optional<Deck> m_deck;
};

// The settings file, watched by the host's editing setting while the host runs.
class WatchedSettingsFile : public RunningFileRead {
public:
    WatchedSettingsFile() : m_setting(readingWatch) { m_setting.startWatching(); }
    bool readAgain() override
    {
        return WatchedFileRead([this] { return m_setting.watcher(); },
                               [this] { return m_setting.allowed(); })
            .readAgain();
    }

private:
    HostEditingSetting m_setting;
};

QString listedShortcuts()
{
    QProcess tool;
    tool.start(QStringLiteral(QUORVEL_SHORTCUTS_TOOL), {QStringLiteral("list")});
    if (!tool.waitForFinished(20000))
        qFatal("the shortcuts tool did not end");
    return QString::fromUtf8(tool.readAllStandardOutput());
}

const QList<ReadFile> &readFiles()
{
    static const QList<ReadFile> list = {
        {QStringLiteral("deck.json"), [] { return DeckStore::defaultDeckFilePath(); },
         ReadFormat::json, [] { return tableDeckText; },
         [] {
             HostDeckFile file(PendingWrite::Timings{}, readingWatch);
             std::optional<QString> problem;
             return file.load(problem) == tableDeck() && !problem;
         },
         [] { return std::make_unique<WatchedDeckFile>(); }, ReadOutcome::left},
        {QStringLiteral("Quorvel.ini"), [] { return SettingsFile::filePath(); }, ReadFormat::ini,
         [] {
             return QByteArray("[General]\nQuorvel.lastHostName=Studio\nallowRemoteDeckEditing="
                               "true\nkeepAwake=false\n");
         },
         [] {
             return SettingsFile::open()->value(QStringLiteral("Quorvel.lastHostName")) ==
                    QVariant(QStringLiteral("Studio"));
         },
         [] { return std::make_unique<WatchedSettingsFile>(); }, ReadOutcome::keptAsideOf},
        {QStringLiteral("the link approvals"), [] { return SettingsFile::filePath(); },
         ReadFormat::ini, [] { return tableApprovals; },
         [] { return LinkApprovals().decision(tableApp) == std::optional(true); }, nullptr,
         ReadOutcome::keptAsideOf},
        {QStringLiteral("pairing-token"), [] { return HostTokenStore::tokenFilePath(); },
         ReadFormat::code, [] { return tableCode.normalized().toUtf8(); },
         [] {
             PendingWrite tokenFile(PendingWrite::Folder::make, {});
             return HostTokenStore::loadOrCreate(tokenFile) == tableCode;
         },
         nullptr, ReadOutcome::keptAsideOf},
        {QStringLiteral("host-id"), [] { return HostTokenStore::hostIDFilePath(); }, ReadFormat::id,
         [] { return tableHostID.toUtf8(); },
         [] {
             PendingWrite idFile(PendingWrite::Folder::make, {});
             return HostTokenStore::hostID(idFile) == tableHostID;
         },
         nullptr, ReadOutcome::keptAsideOf},
        {QStringLiteral("pairing-codes"), [] { return PairingCodeFile::defaultPath(); },
         ReadFormat::json,
         [] {
             return "{\n\"" + tableService.toUtf8() + "\": {\"" + tableAccount.toUtf8() +
                    "\": {\"code\": \"" + tableCode.normalized().toUtf8() +
                    "\", \"label\": \"Quorvel: Studio\"}}\n}\n";
         },
         [] {
             return PairingCodeFile().read(tableService, tableAccount) == std::optional(tableCode);
         },
         [] {
             return std::make_unique<EachUseFileRead>([] {
                 return PairingCodeFile().read(tableService, tableAccount) ==
                        std::optional(tableCode);
             });
         },
         ReadOutcome::keptAsideOf},
        {QStringLiteral("last-deck.json"), [] { return DeckCache::defaultPath(); },
         ReadFormat::json, [] { return tableDeckText; },
         [] {
             const DeckCache cache;
             return cache.deck() == std::optional(tableDeck());
         },
         nullptr, ReadOutcome::left},
        {QStringLiteral("running.json"),
         [] { return quorvelData() + u'/' + QLatin1String(HomeLock::holderFileName); },
         ReadFormat::json,
         [] {
             return "{\n\"pid\": " + QByteArray::number(QCoreApplication::applicationPid()) +
                    ",\n\"bus\": \"unix:path=/run/user/1000/bus\"\n}\n";
         },
         [] {
             const std::optional<HomeLock::Holder> holder = HomeLock(quorvelData()).readHolder();
             return holder && holder->pid == QCoreApplication::applicationPid();
         },
         [] {
             return std::make_unique<EachUseFileRead>([] {
                 const std::optional<HomeLock::Holder> holder =
                     HomeLock(quorvelData()).readHolder();
                 return holder && holder->pid == QCoreApplication::applicationPid();
             });
         },
         ReadOutcome::left},
        {QStringLiteral("the shortcuts folder"), [] { return quorvelData() + "/Shortcuts"; },
         ReadFormat::folder, [] { return QByteArray("#!/bin/sh\necho lights\n"); },
         [] { return listedShortcuts() == QLatin1String("Lights\n"); },
         [] {
             return std::make_unique<EachUseFileRead>(
                 [] { return listedShortcuts() == QLatin1String("Lights\n"); });
         },
         ReadOutcome::left},
    };
    return list;
}

// The file's valid text changed to the form, or none where the form is not one of the format.
std::optional<QByteArray> formText(const ReadFile &file, ReadForm form)
{
    const QByteArray valid = file.valid();
    if (file.format == ReadFormat::folder)
        return std::nullopt;
    QList<QByteArray> lines = valid.split('\n');
    const bool hasLines = file.format == ReadFormat::json || file.format == ReadFormat::ini;
    switch (form) {
    case ReadForm::invalidUtf8:
        if (file.format == ReadFormat::json)
            return QByteArray(valid).insert(valid.indexOf("\": \"") + 4, "\xFF");
        if (file.format == ReadFormat::ini)
            return valid + "name=caf\xE9\n";
        return valid + "\xFF";
    case ReadForm::byteOrderMark:
        return "\xEF\xBB\xBF" + valid;
    case ReadForm::crlf:
        return hasLines ? QByteArray(valid).replace("\n", "\r\n") : valid + "\r\n";
    case ReadForm::comments:
        if (file.format == ReadFormat::json)
            return "// kept by hand\n" + valid;
        if (file.format == ReadFormat::ini)
            return "; kept by hand\n" + valid;
        return "# kept by hand\n" + valid;
    case ReadForm::trailingComma:
        if (file.format == ReadFormat::ini)
            return std::nullopt;
        if (file.format == ReadFormat::json)
            return QByteArray(valid).insert(valid.lastIndexOf('}'), ",");
        return valid + ",";
    case ReadForm::duplicateKeys: {
        if (!hasLines)
            return valid + "\n" + valid;
        // The first setting or member once more, as two readFiles merged would hold it.
        QByteArray member = lines.at(1);
        if (file.format == ReadFormat::ini) {
            member = member.left(member.indexOf('=') + 1) + "another";
        } else if (!member.endsWith(',')) {
            member += ',';
        }
        lines.insert(1, member);
        return lines.join('\n');
    }
    case ReadForm::noteAfterValue:
        if (file.format == ReadFormat::json)
            return valid + " # studio";
        if (file.format == ReadFormat::ini) {
            lines[1] += " ; studio";
            return lines.join('\n');
        }
        return valid + "   # studio mac mini";
    case ReadForm::writeByRename:
        return valid;
    default:
        return std::nullopt;
    }
}

// What the program does with the file in the form: the text readingForms that read the same as the
// valid file are used, every other form is what the file's entry says.
ReadOutcome expectedOutcome(const ReadFile &file, ReadForm form)
{
    if (form == ReadForm::writeByRename || form == ReadForm::byteOrderMark ||
        form == ReadForm::crlf)
        return ReadOutcome::used;
    // Root reads a folder whatever its mode: the tool runs as the test does.
    if (file.format == ReadFormat::folder &&
        (form == ReadForm::mode000 || form == ReadForm::anotherOwner))
        return ReadOutcome::ended;
    return file.withUnreadable;
}

// The case being run, for the watchdog.
char tableCase[512];

[[noreturn]] void tableCaseHeld(int)
{
    const char start[] = "\nA read held the program: ";
    [[maybe_unused]] ssize_t written = ::write(STDERR_FILENO, start, sizeof start - 1);
    written = ::write(STDERR_FILENO, tableCase, std::strlen(tableCase));
    written = ::write(STDERR_FILENO, "\n", 1);
    ::_exit(3);
}

// What is at path now, for telling whether a form is still there: its kind, and a regular
// file's bytes (its size alone for the sparse one).
QString describeAt(const QString &path)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return QStringLiteral("nothing");
    if (S_ISLNK(status.st_mode))
        return QStringLiteral("a link to ") + QFileInfo(path).symLinkTarget();
    if (S_ISFIFO(status.st_mode))
        return QStringLiteral("a pipe");
    if (S_ISDIR(status.st_mode))
        return QStringLiteral("a folder");
    if (status.st_size > 1024 * 1024)
        return QStringLiteral("a file of %1 bytes").arg(status.st_size);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("an unreadable file");
    return QString::fromLatin1(file.readAll().toHex());
}

QStringList keptAsideOf(const QString &path)
{
    const QFileInfo info(path);
    return QDir(info.path())
        .entryList({info.fileName() + QStringLiteral(".unusable-*")},
                   QDir::AllEntries | QDir::System | QDir::Hidden);
}

} // namespace

// Every file the program reads, in every form a person, a backup or another program may leave
// at its path, at the start and (for a file watched or read at each use) while the program
// runs: the read ends (a watchdog stops the whole run, naming the case, if one holds the
// program), reads at most a few kilobytes of what it can't use (the file's bytes never read
// whole), and loses nothing: what was put there is still at its path or kept aside under the
// program's own name. Each case also says what the program made of the file: used, kept aside,
// or left where it is.
class FileReadingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (::geteuid() != 0)
            QSKIP("makes devices and other users' readFiles: runs as root");
        std::signal(SIGALRM, tableCaseHeld);
        m_other.reset(new QTemporaryDir);
        clear();
        LinkApprovals().record(tableApp, QStringLiteral("Player"), true);
        tableApprovals = readFile(SettingsFile::filePath());
        QVERIFY(tableApprovals.startsWith("[General]\nQuorvel.linkApps="));
    }

    // The table of what the program made of each file in each form, for the log of the run.
    void cleanupTestCase()
    {
        for (const QString &line : std::as_const(m_seen))
            qInfo().noquote() << line;
    }

    void init() { clear(); }
    void cleanup() { clear(); }

    void everyFileHoldsInEveryForm_data()
    {
        QTest::addColumn<int>("fileIndex");
        QTest::addColumn<int>("form");
        QTest::addColumn<int>("moment");
        for (qsizetype index = 0; index < readFiles().size(); ++index) {
            const ReadFile &file = readFiles().at(index);
            for (const ReadFormInfo &form : readingForms) {
                const bool text = form.form >= ReadForm::invalidUtf8;
                if (text && !formText(file, form.form))
                    continue;
                if (file.format == ReadFormat::folder && form.form == ReadForm::folder)
                    continue;
                QTest::addRow("%s, %s, at start", qPrintable(file.name), form.name)
                    << int(index) << int(form.form) << int(ReadMoment::atStart);
                if (file.whileRunning)
                    QTest::addRow("%s, %s, while running", qPrintable(file.name), form.name)
                        << int(index) << int(form.form) << int(ReadMoment::whileRunning);
            }
        }
    }

    void everyFileHoldsInEveryForm()
    {
        QFETCH(int, fileIndex);
        QFETCH(int, form);
        QFETCH(int, moment);
        const ReadFile &file = readFiles().at(fileIndex);
        const ReadForm shape = ReadForm(form);
        const QString path = file.path();
        std::strncpy(tableCase, QTest::currentDataTag(), sizeof tableCase - 1);

        std::unique_ptr<RunningFileRead> running;
        if (ReadMoment(moment) == ReadMoment::whileRunning) {
            QVERIFY(place(file, ReadForm::writeByRename, path));
            running = file.whileRunning();
            QVERIFY(running->readAgain());
        }
        const QStringList keptBefore = keptAsideOf(path);
        QVERIFY(place(file, shape, path));
        const QString placed = describeAt(path);

        const qint64 readBefore = bytesReadByThisProcess();
        bool took = false;
        {
            ::alarm(30);
            const PermissionsBind permissions;
            QVERIFY(permissions.bound());
            took = running ? running->readAgain() : file.readAtStart();
            ::alarm(0);
        }
        const qint64 read = bytesReadByThisProcess() - readBefore;
        running.reset();
        closeWriter();

        // Nothing read whole but what the program can use: the largest file of the table's own
        // is a few hundred bytes, a settings file read twice a few kilobytes.
        QVERIFY2(read < 256 * 1024, qPrintable(QStringLiteral("%1 bytes read").arg(read)));

        // What the program made of it.
        QStringList kept = keptAsideOf(path);
        for (const QString &earlier : keptBefore)
            kept.removeOne(earlier);
        const ReadOutcome outcome = !kept.isEmpty() ? ReadOutcome::keptAsideOf
                                    : took          ? ReadOutcome::used
                                                    : ReadOutcome::left;
        static const char *const words[] = {"used", "kept aside", "left where it is", "ended"};
        m_seen.append(QStringLiteral("%1: %2").arg(QString::fromUtf8(QTest::currentDataTag()),
                                                   QString::fromLatin1(words[int(outcome)])));
        const ReadOutcome wanted = expectedOutcome(file, shape);
        if (wanted != ReadOutcome::ended)
            QCOMPARE(int(outcome), int(wanted));

        // Nothing lost: what was put there is at its path, or kept aside once.
        if (outcome == ReadOutcome::keptAsideOf) {
            QCOMPARE(kept.size(), 1);
            QCOMPARE(describeAt(QFileInfo(path).path() + u'/' + kept.first()), placed);
        } else {
            QVERIFY(kept.isEmpty());
            QCOMPARE(describeAt(path), placed);
        }
    }

private:
    // Puts the form at path by renaming it over what is there (as an editor or `mv -T` does),
    // made beside it first.
    bool place(const ReadFile &file, ReadForm form, const QString &path)
    {
        const QString beside = path + QStringLiteral(".placed");
        const QByteArray name = QFile::encodeName(beside);
        if (!QDir().mkpath(QFileInfo(path).path()))
            return false;
        bool made = false;
        if (file.format == ReadFormat::folder && form == ReadForm::writeByRename) {
            made = QDir().mkpath(beside) && writeFile(beside + "/Lights", file.valid(), true);
        } else if (const std::optional<QByteArray> text = formText(file, form)) {
            made = writeFile(beside, *text);
        } else {
            switch (form) {
            case ReadForm::deviceLink: {
                const QString device = m_other->filePath(QStringLiteral("zero"));
                made = (QFileInfo::exists(device) || makeZeroDevice(device)) &&
                       QFile::link(device, beside);
                break;
            }
            case ReadForm::pipeWithoutWriter:
                made = ::mkfifo(name.constData(), 0600) == 0;
                break;
            case ReadForm::pipeWithWriter:
                made = ::mkfifo(name.constData(), 0600) == 0;
                m_writer = ::open(name.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
                made = made && m_writer >= 0 &&
                       ::write(m_writer, file.valid().constData(), size_t(file.valid().size())) ==
                           ssize_t(file.valid().size());
                break;
            case ReadForm::sparse2GiB:
                made = writeSparseFile(beside, qint64(2) << 30);
                break;
            case ReadForm::folder:
                made = QDir().mkpath(beside);
                break;
            case ReadForm::mode000:
                made = file.format == ReadFormat::folder
                           ? QDir().mkpath(beside) &&
                                 writeFile(beside + "/Lights", file.valid(), true) &&
                                 QFile::setPermissions(beside, {})
                           : writeFile(beside, file.valid()) && QFile::setPermissions(beside, {});
                break;
            case ReadForm::anotherOwner:
                made = (file.format == ReadFormat::folder
                            ? QDir().mkpath(beside) &&
                                  writeFile(beside + "/Lights", file.valid(), true) &&
                                  ::chmod(name.constData(), 0700) == 0
                            : writeFile(beside, file.valid()) &&
                                  ::chmod(name.constData(), 0600) == 0) &&
                       ::chown(name.constData(), 65534, 65534) == 0;
                break;
            default:
                break;
            }
        }
        if (!made)
            return false;
        // What is at the path goes first where a rename can't replace it (a folder, or
        // anything by a folder).
        struct stat there {};
        struct stat placedStatus {};
        if (::lstat(QFile::encodeName(path).constData(), &there) == 0 &&
            ::lstat(name.constData(), &placedStatus) == 0 &&
            (S_ISDIR(there.st_mode) || S_ISDIR(placedStatus.st_mode))) {
            if (S_ISDIR(there.st_mode))
                QDir(path).removeRecursively();
            else
                QFile::remove(path);
        }
        return ::rename(name.constData(), QFile::encodeName(path).constData()) == 0;
    }

    void closeWriter()
    {
        if (m_writer >= 0)
            ::close(m_writer);
        m_writer = -1;
    }

    void clear()
    {
        closeWriter();
        KeptAside::instance().clear();
        for (const QString &folder : {quorvelData(), SettingsFile::folderPath()}) {
            QDirIterator entries(
                folder, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                QDirIterator::Subdirectories);
            while (entries.hasNext())
                ::chmod(QFile::encodeName(entries.next()).constData(), 0700);
            QDir(folder).removeRecursively();
        }
    }

    std::unique_ptr<QTemporaryDir> m_other;
    int m_writer = -1;
    QStringList m_seen;
};

QUORVEL_GUILESS_TEST_MAIN(FileReadingTest)
#include "FileReadingTest.moc"
