#include "Platform/Text/JsonText.h"
#include "EveryCharacter.h"
#include "TestEntry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

#include <vector>

using namespace Quorvel;

class JsonTextTest : public QObject {
    Q_OBJECT

private slots:
    // Each text as a key, a value and an array's member, written as Qt writes JSON (which leaves
    // U+FEFF raw), comes back whole.
    void keepsEveryCharacter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("format");
        const QList<QString> texts = EveryCharacter::texts();
        for (qsizetype i = 0; i < texts.size(); ++i) {
            QTest::addRow("text %lld compact", static_cast<long long>(i))
                << texts.at(i) << int(QJsonDocument::Compact);
            QTest::addRow("text %lld indented", static_cast<long long>(i))
                << texts.at(i) << int(QJsonDocument::Indented);
        }
    }

    void keepsEveryCharacter()
    {
        QFETCH(QString, text);
        QFETCH(int, format);
        const QJsonObject object{{text, text}, {QStringLiteral("list"), QJsonArray{text, text}}};
        const QByteArray json =
            QJsonDocument(object).toJson(static_cast<QJsonDocument::JsonFormat>(format));
        QJsonParseError error;
        const QJsonDocument document = JsonText::parse(json, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(document.object(), object);
    }

    // A mark is found whatever stands before it, above all characters whose UTF-8 begins with the
    // same bytes (U+F000 and up begin with its first byte, U+FEC0 to U+FEFE with its first two);
    // Qt's reader drops only a mark that opens a string, so each row has one after a neighbour.
    void findsEachMarkAmongItsNeighbours_data()
    {
        QTest::addColumn<QStringList>("members");
        const QString mark(QChar(0xFEFF));
        const QString sameFirstByte(QChar(0xF000));
        const QString sameFirstTwo(QChar(0xFEFC));
        QTest::newRow("after its first byte's neighbour")
            << QStringList{sameFirstByte, mark + u'a'};
        QTest::newRow("after its first two bytes' neighbour") << QStringList{sameFirstTwo, mark};
        QTest::newRow("among neighbours")
            << QStringList{mark + sameFirstTwo, mark + sameFirstByte + mark, mark, sameFirstTwo};
        QTest::newRow("neighbours only")
            << QStringList{sameFirstByte + sameFirstTwo + QChar(0xFFFD), sameFirstTwo};
    }

    void findsEachMarkAmongItsNeighbours()
    {
        QFETCH(QStringList, members);
        QByteArray json = "[";
        for (const QString &member : members)
            json += (json.size() > 1 ? ",\"" : "\"") + member.toUtf8() + "\"";
        json += "]";
        QJsonParseError error;
        const QJsonDocument document = JsonText::parse(json, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(document.array().toVariantList(),
                 QJsonArray::fromStringList(members).toVariantList());
    }

    void refusesAMarkCutOffByTheEnd_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("first byte") << QByteArray("[\"\xEF\xBB\xBF\"]\xEF");
        QTest::newRow("first two bytes") << QByteArray("[\"\xEF\xBB\xBF\"]\xEF\xBB");
        QTest::newRow("inside an open string") << QByteArray("[\"a\xEF\xBB");
    }

    void refusesAMarkCutOffByTheEnd()
    {
        QFETCH(QByteArray, json);
        // Only the bytes of the text: a reader looking past its end is caught by the sanitizer.
        const std::vector<char> exact(json.cbegin(), json.cend());
        QJsonParseError error;
        QVERIFY(JsonText::parse(QByteArrayView(exact.data(), qsizetype(exact.size())), &error)
                    .isNull());
        QVERIFY(error.error != QJsonParseError::NoError);
    }

    // A mark before the document is passed over as Qt's reader always did; one after white space
    // is not JSON.
    void readsAMarkBeforeTheDocumentAsBefore()
    {
        const QByteArray body = "{\"t\":\"\xEF\xBB\xBF"
                                "a\"}";
        const QJsonDocument document = JsonText::parse("\xEF\xBB\xBF" + body);
        QCOMPARE(document.object().value(QStringLiteral("t")).toString(),
                 QString(QChar(0xFEFF)) + u'a');
        QVERIFY(JsonText::parse(" \xEF\xBB\xBF" + body).isNull());
    }

    // An error is placed in the text as given, whatever marks stand before it.
    void placesAnErrorInTheTextAsGiven()
    {
        const QByteArray json = "[\"\xEF\xBB\xBF\xEF\xBB\xBF\", \"\xEF\xBB\xBF\" x]";
        QJsonParseError escapedError;
        JsonText::parse(json, &escapedError);
        QByteArray plain = json;
        plain.replace("\xEF\xBB\xBF", "abc");
        QJsonParseError plainError;
        QJsonDocument::fromJson(plain, &plainError);
        QVERIFY(plainError.error != QJsonParseError::NoError);
        QCOMPARE(escapedError.error, plainError.error);
        QCOMPARE(escapedError.offset, plainError.offset);
    }
};

QUORVEL_GUILESS_TEST_MAIN(JsonTextTest)
#include "JsonTextTest.moc"
