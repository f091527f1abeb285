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
        JsonText::Error error;
        const QJsonDocument document = JsonText::parse(json, &error);
        QVERIFY2(!error.failed(), qPrintable(error.text()));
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
        JsonText::Error error;
        const QJsonDocument document = JsonText::parse(json, &error);
        QVERIFY2(!error.failed(), qPrintable(error.text()));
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
        JsonText::Error error;
        QVERIFY(JsonText::parse(QByteArrayView(exact.data(), qsizetype(exact.size())), &error)
                    .isNull());
        QVERIFY(error.failed());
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
        JsonText::Error escapedError;
        JsonText::parse(json, &escapedError);
        QByteArray plain = json;
        plain.replace("\xEF\xBB\xBF", "abc");
        QJsonParseError plainError;
        QJsonDocument::fromJson(plain, &plainError);
        QVERIFY(plainError.error != QJsonParseError::NoError);
        QCOMPARE(escapedError.reason, plainError.errorString());
        QCOMPARE(escapedError.offset, qsizetype(plainError.offset));
    }

    // A text that readers could take in two ways is not taken at all: an object naming a key
    // twice (Qt's reader kept the last value silently, others keep the first), or text after the
    // document. The same key in different objects, and colons and quotes inside strings, are
    // what they seem.
    void refusesWhatReadersCouldTakeTwoWays_data()
    {
        QTest::addColumn<QByteArray>("json");
        // The place of the fault, and a word of its reason; -1 for a text that is read.
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a key twice")
            << QByteArray("{\"a\": 1, \"a\": 2}") << 9 << "\"a\" is given twice";
        QTest::newRow("a key twice, deep down")
            << QByteArray("{\"s\": {\"x\": {\"k\": \"1\", \"k\": \"1\"}}}") << 23
            << "\"k\" is given twice";
        QTest::newRow("a key twice in an object of a list")
            << QByteArray("[{\"a\": 1}, {\"b\": 1, \"b\": [1]}]") << 20 << "\"b\" is given twice";
        QTest::newRow("a key twice, once escaped")
            << QByteArray("{\"a\": 1, \"\\u0061\": 2}") << 0 << "given twice";
        QTest::newRow("a store given twice, as two merged files")
            << QByteArray("{\n  \"codes\": {\"h1\": \"A\"},\n  \"codes\": {\"h2\": \"B\"}\n}\n")
            << 28 << "\"codes\" is given twice";
        QTest::newRow("text after the document") << QByteArray("{\"a\": 1} x") << 9 << "garbage";
        QTest::newRow("a second document") << QByteArray("{\"a\": 1}{\"a\": 1}") << 8 << "garbage";
        QTest::newRow("the same key in two objects")
            << QByteArray("[{\"a\": 1}, {\"a\": 2}, {\"b\": {\"a\": 3}}]") << -1 << QString();
        QTest::newRow("colons and quotes in strings")
            << QByteArray("{\"a:b\": \"c:\\\":d\", \"e\\\\\": \"f\\\\\\\"g:\", \"h\": [\"i:j\"]}")
            << -1 << QString();
        QTest::newRow("a mark before the document and in a key")
            << QByteArray("\xEF\xBB\xBF{\"\xEF\xBB\xBF:\": 1, \":\": 2}") << -1 << QString();
    }

    void refusesWhatReadersCouldTakeTwoWays()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, offset);
        QFETCH(QString, reason);
        JsonText::Error error;
        const QJsonDocument document = JsonText::parse(json, &error);
        if (offset < 0) {
            QVERIFY2(!error.failed(), qPrintable(error.text()));
            QVERIFY(!document.isNull());
            return;
        }
        QVERIFY(document.isNull());
        QCOMPARE(error.offset, qsizetype(offset));
        QVERIFY2(error.reason.contains(reason), qPrintable(error.reason));
        QVERIFY(error.text().startsWith(QStringLiteral("not valid JSON at offset ")));
    }

    // The link's own messages are read as Qt reads them: only another copy of the program writes
    // them, and it never names a key twice.
    void aMessageOfTheLinkTakesTheLastOfAKeyGivenTwice()
    {
        JsonText::Error error;
        const QJsonDocument document = JsonText::parse(QByteArray("{\"a\": 1, \"a\": 2}"), &error,
                                                       JsonText::RepeatedKeys::lastCounts);
        QVERIFY(!error.failed());
        QCOMPARE(document.object().value(QStringLiteral("a")).toInt(), 2);
    }
};

QUORVEL_GUILESS_TEST_MAIN(JsonTextTest)
#include "JsonTextTest.moc"
