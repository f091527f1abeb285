#include "TestEntry.h"
#include "TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// Every explicit specialization of a template for one of the project's types sits where the type
// is declared. A module and a folder's tests are compiled in batches, several sources as one, and
// an optimizing compiler instantiates a template where a source first uses it: a
// Q_DECLARE_METATYPE or `template <>` in a later source of the batch then stops the build
// ("specialization after instantiation"), depending on which sources share a batch and on the
// build's optimization. The Release build with the tests stopped so, while the test build passed.
// Qt 6 gives every type its metatype where it is used, so tests declare none, and specialize
// nothing; a module declares a type's metatype in the header that declares the type.
class SpecializationPlaceTest : public QObject {
    Q_OBJECT

private slots:
    void everySpecializationSitsWithItsType();
    void aMisplacedOneIsFound_data();
    void aMisplacedOneIsFound();
};

using Quorvel::TestFiles::readFile;
using Quorvel::TestFiles::writeFile;

namespace {

// The sources under root (a checkout) that specialize away from the type, as "path:line: why".
QStringList misplaced(const QString &root)
{
    static const QRegularExpression lineComment(QStringLiteral("//[^\n]*"));
    static const QRegularExpression declaredType(
        QStringLiteral(R"(\bQ_DECLARE_(?:METATYPE|TYPEINFO)\s*\(\s*([\w:]+)\s*[,)])"));
    static const QRegularExpression anyDeclaration(
        QStringLiteral(R"(\bQ_DECLARE_(?:METATYPE|TYPEINFO)\s*\()"));
    static const QRegularExpression specialization(QStringLiteral(R"(\btemplate\s*<\s*>)"));
    const QDir top(root);
    QStringList found;
    for (const char *folder : {"src", "tests", "bench", "fuzz"}) {
        const bool module = qstrcmp(folder, "src") == 0;
        QDirIterator files(top.filePath(QLatin1String(folder)),
                           {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = top.relativeFilePath(files.next());
            // This test, whose table plants every case.
            if (path == QLatin1String("tests/Build/SpecializationPlaceTest.cpp"))
                continue;
            const QString text = QString::fromUtf8(readFile(files.filePath())).remove(lineComment);
            const auto report = [&found, &path, &text](qsizetype at, const QString &why) {
                found.append(QStringLiteral("%1:%2: %3")
                                 .arg(path)
                                 .arg(text.left(at).count(u'\n') + 1)
                                 .arg(why));
            };
            if (!module) {
                for (const QRegularExpression *pattern : {&anyDeclaration, &specialization}) {
                    for (const QRegularExpressionMatch &match : pattern->globalMatch(text))
                        report(match.capturedStart(), QStringLiteral("a specialization in a test"));
                }
                continue;
            }
            for (const QRegularExpressionMatch &match : anyDeclaration.globalMatch(text)) {
                const QRegularExpressionMatch type =
                    declaredType.match(text, match.capturedStart());
                const QString name = type.hasMatch() && type.capturedStart() == match.capturedStart()
                                         ? type.captured(1).section(QStringLiteral("::"), -1)
                                         : QString();
                const QRegularExpression declaration(
                    QStringLiteral(R"(\b(?:class|struct|enum(?:\s+class|\s+struct)?)\s+%1\b)")
                        .arg(QRegularExpression::escape(name)));
                if (!path.endsWith(QLatin1String(".h")) || name.isEmpty() ||
                    !text.contains(declaration))
                    report(match.capturedStart(), QStringLiteral("not where its type is declared"));
            }
        }
    }
    found.sort();
    return found;
}

} // namespace

void SpecializationPlaceTest::everySpecializationSitsWithItsType()
{
    const QString root = qEnvironmentVariable("QUORVEL_SOURCE_DIR");
    QVERIFY(QDir(root).exists(QStringLiteral("src/QuorvelOutside/ActionEntity.h")));
    const QStringList found = misplaced(root);
    QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("Declare a metatype in the header that "
                                                        "declares its type, and none in a test "
                                                        "(Qt 6 makes it where it is used):\n") +
                                         found.join(u'\n')));
}

void SpecializationPlaceTest::aMisplacedOneIsFound_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<bool>("found");
    const QByteArray tone = "namespace Quorvel {\nenum class StatusTone { none };\n}\n";
    QTest::newRow("in the type's header")
        << "src/QuorvelWidgets/StatusColors.h" << tone + "Q_DECLARE_METATYPE(Quorvel::StatusTone)\n"
        << false;
    QTest::newRow("in a header of another type")
        << "src/QuorvelWidgets/Other.h" << QByteArray("Q_DECLARE_METATYPE(Quorvel::StatusTone)\n")
        << true;
    QTest::newRow("of a template") << "src/QuorvelWidgets/StatusColors.h"
                                   << tone + "Q_DECLARE_METATYPE(std::optional<Quorvel::StatusTone>)\n"
                                   << true;
    QTest::newRow("in a module's source")
        << "src/QuorvelWidgets/StatusColors.cpp" << tone + "Q_DECLARE_METATYPE(Quorvel::StatusTone)\n"
        << true;
    QTest::newRow("type information elsewhere")
        << "src/QuorvelWidgets/Other.h"
        << QByteArray("Q_DECLARE_TYPEINFO(Quorvel::StatusTone, Q_PRIMITIVE_TYPE);\n") << true;
    QTest::newRow("in a test") << "tests/QuorvelWidgets/StatusColorsTest.cpp"
                               << QByteArray("Q_DECLARE_METATYPE(Quorvel::StatusTone)\n") << true;
    QTest::newRow("of a test's own type")
        << "tests/QuorvelWidgets/FocusKeeperTest.cpp"
        << QByteArray("enum class Kind { a };\nQ_DECLARE_METATYPE(Kind)\n") << true;
    QTest::newRow("a test's specialization")
        << "bench/SomeBench.cpp"
        << QByteArray("namespace QTest {\ntemplate <> char *toString(const Tone &tone);\n}\n")
        << true;
    QTest::newRow("named in a comment")
        << "tests/QuorvelWidgets/StatusColorsTest.cpp"
        << QByteArray("// no Q_DECLARE_METATYPE(Quorvel::StatusTone), no template<>\n") << false;
}

void SpecializationPlaceTest::aMisplacedOneIsFound()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, source);
    QFETCH(bool, found);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(writeFile(root.filePath(path), source));
    const QStringList result = misplaced(root.path());
    QCOMPARE(result.size(), found ? 1 : 0);
    if (found)
        QVERIFY2(result.first().startsWith(path + u':'), qPrintable(result.first()));
}

QUORVEL_GUILESS_TEST_MAIN(SpecializationPlaceTest)
#include "SpecializationPlaceTest.moc"
