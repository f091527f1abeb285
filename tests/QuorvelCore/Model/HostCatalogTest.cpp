/*
 * Tests the JSON decoding and encoding of HostCatalog and HostInfo. A fixture file is decoded
 * through WireCodec and round-tripped. Rows of inline JSON must decode or be refused depending on
 * which keys are present and what types they hold. The remaining tests use the decoded model:
 * mapping item kinds to control types, finding items by id, finding an app's identifier by name,
 * and comparing and hashing apps whose text differs only in Unicode composition.
 */
#include "QuorvelCore/Model/HostCatalog.h"
#include "QuorvelCore/Model/HostInfo.h"
#include "QuorvelCore/Model/WireCodec.h"
#include "TestEntry.h"

#include <QFile>
#include <QJsonDocument>
#include <QSet>
#include <QtTest>

using namespace Quorvel;

namespace {

// Text that does not parse to a JSON object yields an empty object, which the decoders then see.
QJsonValue catalogJson(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

using Item = HostCatalog::AppControls::Item;

// Item with the given id, name and kind, its optional fields left empty.
Item item(const QString &id, const QString &name, const QString &kind = QStringLiteral("button"))
{
    return Item{id, name, kind, std::nullopt, false, std::nullopt, std::nullopt};
}

} // namespace

class HostCatalogTest : public QObject {
    Q_OBJECT

private slots:
    void decodesTheFixtureCatalog()
    {
        // FIXTURES_DIR is a string literal joined to the file name at compile time.
        QFile file(QStringLiteral(FIXTURES_DIR "/catalog.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QString error;
        const std::optional<HostCatalog> catalog =
            WireCodec::decoder().decode<HostCatalog>(file.readAll(), &error);
        QVERIFY2(catalog, qPrintable(error));
        QCOMPARE(catalog->shortcuts, QStringList({"Quit Sonobus", "Lights Off"}));
        QCOMPARE(catalog->apps.size(), std::size_t(2));
        QCOMPARE(catalog->apps[0].bundleID, std::optional<QString>("firefox-esr.desktop"));
        // The second fixture app has no bundle id.
        QVERIFY(!catalog->apps[1].bundleID);
        const HostCatalog::AppControls &mixer = catalog->appControls.at(0);
        QVERIFY(mixer.isRunning);
        QCOMPARE(mixer.controls[0].group, std::optional<QString>("Master"));
        QCOMPARE(mixer.controls[0].on, std::optional(true));
        QCOMPARE(mixer.controls[1].text, std::optional<QString>("-6 dB"));
        QVERIFY(mixer.controls[1].readOnly);
        // Encoding the decoded catalog and decoding it again must give an equal catalog.
        QCOMPARE(HostCatalog::fromJson(catalog->toJson()), catalog);
    }

    // Rows show which keys are optional: app_controls may be absent or null, but running_apps,
    // non-null shortcuts, an app's path and each item's read_only are required.
    void decodes_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<std::size_t>("appControls");
        QTest::newRow("without app_controls")
            << QByteArray(R"({"shortcuts":[],"apps":[],"running_apps":[]})") << true
            << std::size_t(0);
        QTest::newRow("null app_controls")
            << QByteArray(R"({"shortcuts":[],"apps":[],"running_apps":[],"app_controls":null})")
            << true << std::size_t(0);
        // running_apps is required, unlike app_controls.
        QTest::newRow("without running_apps")
            << QByteArray(R"({"shortcuts":[],"apps":[],"app_controls":[]})") << false
            << std::size_t(0);
        // Null shortcuts are refused, while null app_controls are accepted.
        QTest::newRow("null shortcuts")
            << QByteArray(R"({"shortcuts":null,"apps":[],"running_apps":[]})") << false
            << std::size_t(0);
        // One element that is not a string makes the whole catalog fail.
        QTest::newRow("a shortcut that is a number")
            << QByteArray(R"({"shortcuts":["a",1],"apps":[],"running_apps":[]})") << false
            << std::size_t(0);
        QTest::newRow("app without path")
            << QByteArray(R"({"shortcuts":[],"apps":[{"name":"A"}],"running_apps":[]})") << false
            << std::size_t(0);
        // read_only is required on every control item.
        QTest::newRow("item without read_only")
            << QByteArray(R"({"shortcuts":[],"apps":[],"running_apps":[],"app_controls":[)"
                          R"({"app":"a","name":"A","is_running":true,"controls":[)"
                          R"({"id":"i","name":"I","kind":"toggle"}]}]})")
            << false << std::size_t(0);
        // An item needs only id, name, kind and read_only, and is_running may be false.
        QTest::newRow("item with only required keys")
            << QByteArray(R"({"shortcuts":[],"apps":[],"running_apps":[],"app_controls":[)"
                          R"({"app":"a","name":"A","is_running":false,"controls":[)"
                          R"({"id":"i","name":"I","kind":"toggle","read_only":true}]}]})")
            << true << std::size_t(1);
        // is_running must be a JSON boolean; the number 1 is refused.
        QTest::newRow("is_running as a number")
            << QByteArray(R"({"shortcuts":[],"apps":[],"running_apps":[],"app_controls":[)"
                          R"({"app":"a","name":"A","is_running":1,"controls":[]}]})")
            << false << std::size_t(0);
    }

    void decodes()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        QFETCH(std::size_t, appControls);
        // Decodes straight from the JSON object with fromJson, not through WireCodec.
        const std::optional<HostCatalog> catalog = HostCatalog::fromJson(catalogJson(json));
        QCOMPARE(catalog.has_value(), decodes);
        // The count of app controls is compared only when the catalog decoded.
        if (catalog)
            QCOMPARE(catalog->appControls.size(), appControls);
    }

    void writesAppControlsAlways()
    {
        // Even an empty catalog writes app_controls, as an empty array, although decoding accepts
        // a catalog without it.
        const QJsonObject json = HostCatalog{}.toJson();
        QVERIFY(json.value(QStringLiteral("app_controls")).isArray());
        QVERIFY(json.value(QStringLiteral("app_controls")).toArray().isEmpty());
    }

    void writesAnAppWithoutBundleIdWithoutTheKey()
    {
        const std::optional<HostCatalog::App> app =
            HostCatalog::App::fromJson(catalogJson(R"({"name":"A","path":"/p"})"));
        QVERIFY(app);
        // A missing bundle id leaves the key out of the JSON rather than writing null.
        QVERIFY(!app->toJson().contains(QStringLiteral("bundle_id")));
    }

    void decodesItemsWithoutOptionalKeys()
    {
        const std::optional<Item> decoded = Item::fromJson(
            catalogJson(R"({"id":"i","name":"I","kind":"level","read_only":false})"));
        QVERIFY(decoded);
        // Group, text and on stay empty when their keys are absent.
        QVERIFY(!decoded->group && !decoded->text && !decoded->on);
    }

    void mapsKindsToControlTypes_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<std::optional<ControlType>>("type");
        // Only the exact lower-case kinds toggle, button and level map to a type, with level
        // becoming metric; other spellings, other words and the empty string map to none.
        QTest::newRow("toggle") << "toggle" << std::optional(ControlType::toggle);
        QTest::newRow("button") << "button" << std::optional(ControlType::button);
        QTest::newRow("level") << "level" << std::optional(ControlType::metric);
        QTest::newRow("Toggle") << "Toggle" << std::optional<ControlType>();
        QTest::newRow("steps") << "steps" << std::optional<ControlType>();
        QTest::newRow("meter") << "meter" << std::optional<ControlType>();
        QTest::newRow("empty") << "" << std::optional<ControlType>();
    }

    void mapsKindsToControlTypes()
    {
        QFETCH(QString, kind);
        QFETCH(std::optional<ControlType>, type);
        QCOMPARE(item(QStringLiteral("i"), QStringLiteral("I"), kind).controlType(), type);
    }

    void findsItemsById()
    {
        // Items include a blank id, two items sharing "x" and a decomposed "café" id.
        const HostCatalog::AppControls app{
            QStringLiteral("a"),
            QStringLiteral("A"),
            true,
            {item(QString(), QStringLiteral("blank")), item(QStringLiteral("x"), "first"),
             item(QStringLiteral("x"), "second"), item(QStringLiteral("cafe\u0301"), "cafe")}};
        // With duplicate ids, the first matching item is returned.
        QCOMPARE(app.item(QStringLiteral("x"))->name, QStringLiteral("first"));
        // No id finds nothing, while an empty string matches the item whose id is empty.
        QVERIFY(!app.item(std::nullopt));
        QCOMPARE(app.item(QString())->name, QStringLiteral("blank"));
        // The precomposed query finds the decomposed id, so lookup treats the two spellings as the
        // same id.
        QCOMPARE(app.item(QStringLiteral("caf\u00e9"))->name, QStringLiteral("cafe"));
        QVERIFY(!app.item(QStringLiteral("y")));
    }

    void findsAnAppsIdentifierByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::optional<QString>>("appID");
        QTest::newRow("with an identifier") << "Music" << std::optional<QString>("org.music");
        QTest::newRow("without one") << "Notes" << std::optional<QString>();
        QTest::newRow("the first of two") << "Twin" << std::optional<QString>("org.twin.first");
        QTest::newRow("not installed") << "Mail" << std::optional<QString>();
    }

    void findsAnAppsIdentifierByName()
    {
        QFETCH(QString, name);
        QFETCH(std::optional<QString>, appID);
        HostCatalog catalog;
        // Two apps share the name "Twin" with different identifiers.
        catalog.apps = {{"Music", "/apps/music", "org.music"},
                        {"Notes", "/apps/notes", std::nullopt},
                        {"Twin", "/apps/twin1", "org.twin.first"},
                        {"Twin", "/apps/twin2", "org.twin.second"}};
        // appID returns the bundle id of the first app with that name, and nothing when that app
        // has none or no app matches.
        QCOMPARE(catalog.appID(name), appID);
    }

    void comparesAndHashesApps()
    {
        const HostCatalog::App with{QStringLiteral("A"), QStringLiteral("/p"), QString()};
        const HostCatalog::App without{QStringLiteral("A"), QStringLiteral("/p"), std::nullopt};
        // An empty bundle id and a missing one make the apps unequal.
        QVERIFY(!(with == without));
        const HostCatalog::App renamed{QStringLiteral("B"), QStringLiteral("/p"), std::nullopt};
        QVERIFY(!(renamed == without));
        // The apps differ only in name, yet their ids match, so id() does not depend on the name.
        QCOMPARE(renamed.id(), without.id());
        const HostCatalog::App precomposed{QStringLiteral("Caf\u00e9"), QStringLiteral("/p"),
                                           QStringLiteral("\u00e9")};
        const HostCatalog::App decomposed{QStringLiteral("Cafe\u0301"), QStringLiteral("/p"),
                                          QStringLiteral("e\u0301")};
        // Equality and hashing both treat precomposed and decomposed name and bundle id as the
        // same.
        QCOMPARE(precomposed, decomposed);
        QCOMPARE(qHash(precomposed, 7), qHash(decomposed, 7));
        const QSet<HostCatalog::App> apps{precomposed, decomposed, with, without};
        // The set keeps three apps: the two normalized spellings collapse into one, while the
        // empty and missing bundle ids stay apart.
        QCOMPARE(apps.size(), 3);
    }

    void decodesHostInfo_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        // HostInfo needs host_name, version as a string and deck_editing_allowed as a boolean; a
        // missing flag or one given as text is refused.
        QTest::newRow("complete")
            << QByteArray(R"({"host_name":"H","version":"dev","deck_editing_allowed":false})")
            << true;
        QTest::newRow("without deck_editing_allowed")
            << QByteArray(R"({"host_name":"H","version":"dev"})") << false;
        QTest::newRow("deck_editing_allowed as text")
            << QByteArray(R"({"host_name":"H","version":"dev","deck_editing_allowed":"true"})")
            << false;
        QTest::newRow("version as a number")
            << QByteArray(R"({"host_name":"H","version":2,"deck_editing_allowed":true})") << false;
    }

    void decodesHostInfo()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        const std::optional<HostInfo> info = HostInfo::fromJson(catalogJson(json));
        QCOMPARE(info.has_value(), decodes);
        if (info)
            QCOMPARE(HostInfo::fromJson(info->toJson()), info);
    }
};

QUORVEL_GUILESS_TEST_MAIN(HostCatalogTest)
#include "HostCatalogTest.moc"
