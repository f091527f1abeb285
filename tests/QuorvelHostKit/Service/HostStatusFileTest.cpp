/*
 * Checks HostStatusFile: toJson leaves out the keys of unset optional values, encoded bytes come
 * out as indented JSON with keys in sorted order and a UTC time, and a pending write whose folder
 * must exist fails until that folder is made. writeStatusTo encodes and writes the status the same
 * way in each test.
 */
#include "QuorvelHostKit/Service/HostStatusFile.h"
#include "TestEntry.h"

#include "Platform/Files/PendingWrite.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using Quorvel::HostStatusFile;
using Quorvel::PendingWrite;
using namespace Quorvel::TestFiles;

namespace {

HostStatusFile sampleStatus()
{
    HostStatusFile status;
    status.version = "dev";
    status.hostName = "Studio";
    status.listener = "listening on :4242";
    status.localNetwork = "not_visible";
    status.clients = 2;
    status.deckEditingAllowed = true;
    // A fixed UTC time, so the encoded updated_at text can be compared exactly.
    status.updatedAt = QDateTime(QDate(2026, 12, 9), QTime(9, 15, 30), Qt::UTC);
    return status;
}

// Puts status at path as the host does: its bytes through a pending write of a file whose folder
// must exist. True when the file was written.
bool writeStatusTo(const HostStatusFile &status, const QString &path)
{
    PendingWrite file(PendingWrite::Folder::mustExist, {});
    const std::optional<QByteArray> bytes = status.encoded();
    // A write returning 0 counts as success; a status that fails to encode is never written.
    return bytes && file.write(path, *bytes) == 0;
}

} // namespace

class HostStatusFileTest : public QObject {
    Q_OBJECT

private slots:
    void absentValuesLeaveTheirKeysOut();
    void writesSortedPrettyJson();
    void missingFolderFailsUntilItExists();
};

void HostStatusFileTest::absentValuesLeaveTheirKeysOut()
{
    const QJsonObject json = sampleStatus().toJson();
    QVERIFY(!json.contains("port"));
    QVERIFY(!json.contains("deck_problem"));
    QVERIFY(!json.contains("awake_lock_problem"));
    QCOMPARE(json.value("keep_awake"), QJsonValue(false));
    QCOMPARE(json.value("awake_lock_held"), QJsonValue(false));
    // keep_awake and awake_lock_held are present even when false. The full status then adds port,
    // deck_problem and awake_lock_problem, which takes 11 keys to 14.
    QCOMPARE(json.size(), 11);

    HostStatusFile full = sampleStatus();
    full.port = 4242;
    full.deckProblem = "deck.json isn't valid: missing \"title\"";
    full.keepAwake = true;
    full.awakeLockProblem = "logind: no system bus";
    const QJsonObject fullJson = full.toJson();
    QCOMPARE(fullJson.value("keep_awake"), QJsonValue(true));
    QCOMPARE(fullJson.value("awake_lock_problem").toString(), *full.awakeLockProblem);
    QCOMPARE(fullJson.value("port").toInt(), 4242);
    QCOMPARE(fullJson.value("deck_problem").toString(), *full.deckProblem);
    QCOMPARE(fullJson.size(), 14);
}

void HostStatusFileTest::writesSortedPrettyJson()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(HostStatusFile::fileName);
    HostStatusFile status = sampleStatus();
    status.port = 4242;
    QVERIFY(writeStatusTo(status, path));
    const QByteArray bytes = readFile(path);
    // Indented by four spaces, one key per line.
    QVERIFY(bytes.contains("\n    \"clients\": 2"));
    const QStringList keys{
        "clients",       "deck_editing_allowed",      "host_name", "icloud_signed_in", "listener",
        "local_network", "pairing_in_keychain_group", "port",      "updated_at",       "version"};
    // Each key must appear after the previous one, so the list gives the required order; QVERIFY2
    // names the key that is out of place.
    qsizetype previous = -1;
    for (const QString &key : keys) {
        const qsizetype at = bytes.indexOf("\"" + key.toUtf8() + "\":");
        QVERIFY2(at > previous, qPrintable(key));
        previous = at;
    }
    const QJsonObject json = QJsonDocument::fromJson(bytes).object();
    QCOMPARE(json.value("updated_at").toString(), QStringLiteral("2026-12-09T09:15:30Z"));
    QCOMPARE(json.value("local_network").toString(), QStringLiteral("not_visible"));

    // Zero clients is still written as a value, not left out.
    status.clients = 0;
    QVERIFY(writeStatusTo(status, path));
    QCOMPARE(QJsonDocument::fromJson(readFile(path)).object().value("clients").toInt(), 0);
}

void HostStatusFileTest::missingFolderFailsUntilItExists()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Quorvel/status.json");
    // With Folder::mustExist the write neither creates the folder nor leaves a file.
    QVERIFY(!writeStatusTo(sampleStatus(), path));
    QVERIFY(!QFile::exists(path));
    QVERIFY(QDir(dir.path()).mkdir("Quorvel"));
    QVERIFY(writeStatusTo(sampleStatus(), path));
    QVERIFY(QFile::exists(path));
}

QUORVEL_GUILESS_TEST_MAIN(HostStatusFileTest)
#include "HostStatusFileTest.moc"
