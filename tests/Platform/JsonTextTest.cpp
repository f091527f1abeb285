#include "Platform/Text/JsonText.h"
#include "EveryCharacter.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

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

QTEST_GUILESS_MAIN(JsonTextTest)
#include "JsonTextTest.moc"
