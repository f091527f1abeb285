/*
 * Checks conversion between TXT record strings and TxtRecord: key=value strings read into a
 * record, a record written back as strings, and a round trip through an Avahi string list. Reading
 * splits at the first '=', keeps the first of duplicate keys, drops empty keys and decodes values
 * as UTF-8.
 */
#include "Platform/Avahi/AvahiTxtRecord.h"
#include "TestEntry.h"

#include <QTest>

#include <avahi-common/strlst.h>

using Quorvel::TxtRecord;

class TxtRecordTest : public QObject {
    Q_OBJECT

private slots:
    void readsStrings_data()
    {
        QTest::addColumn<QList<QByteArray>>("strings");
        QTest::addColumn<TxtRecord>("expected");

        QTest::newRow("plain") << QList<QByteArray>{"v=2", "id=abc"}
                               << TxtRecord{{"v", "2"}, {"id", "abc"}};
        QTest::newRow("split at the first = only")
            << QList<QByteArray>{"key=a=b=c"} << TxtRecord{{"key", "a=b=c"}};
        QTest::newRow("empty value") << QList<QByteArray>{"v="} << TxtRecord{{"v", ""}};
        QTest::newRow("key without =") << QList<QByteArray>{"flag"} << TxtRecord{{"flag", ""}};
        QTest::newRow("first occurrence wins")
            << QList<QByteArray>{"v=1", "v=2"} << TxtRecord{{"v", "1"}};
        // Both "=x" and the empty string give an empty key, so only v remains.
        QTest::newRow("empty key ignored")
            << QList<QByteArray>{"=x", "", "v=2"} << TxtRecord{{"v", "2"}};
        QTest::newRow("utf-8 value")
            << QList<QByteArray>{"name=Caf\xc3\xa9"} << TxtRecord{{"name", QStringLiteral("Café")}};
    }

    void readsStrings()
    {
        QFETCH(QList<QByteArray>, strings);
        QFETCH(TxtRecord, expected);
        QCOMPARE(Quorvel::txtRecordFromStrings(strings), expected);
    }

    void writesKeyEqualsValue()
    {
        const TxtRecord record{{"v", "2"}, {"id", "a=b"}};
        // The strings come out ordered by key, "id" before "v", not as the record was written, and
        // the value's own '=' stays.
        QCOMPARE(Quorvel::txtStrings(record), (QList<QByteArray>{"id=a=b", "v=2"}));
    }

    void survivesAvahiStringList()
    {
        const TxtRecord record{
            {"v", "2"}, {"id", "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0"}, {"note", "x=y"}};
        AvahiStringList *list = Quorvel::avahiStringList(record);
        QCOMPARE(avahi_string_list_length(list), 3u);
        QCOMPARE(Quorvel::txtRecordFromAvahi(list), record);
        // The list built by avahiStringList is freed here once both checks have run.
        avahi_string_list_free(list);
    }
};

QUORVEL_GUILESS_TEST_MAIN(TxtRecordTest)
#include "TxtRecordTest.moc"
