#include "TestEntry.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

// Every header a module's files include belongs to a module it may use, as the map in
// cmake/QuorvelLayers.cmake says (configuring writes the map with each module's files for this
// test). The build keeps the same rule by each module's include path and its check before
// compiling; this test also sees includes written relative to a file and headers no file of the
// build compiles.
class LayeringTest : public QObject {
    Q_OBJECT

private slots:
    void includesStayInTheMap_data();
    void includesStayInTheMap();
    void aPlantedIncludeIsCaught_data();
    void aPlantedIncludeIsCaught();
};

using Quorvel::TestFiles::readFile;
using Quorvel::TestFiles::writeFile;

namespace {

struct Module {
    QString name;
    // Itself and every module it uses, directly or not.
    QSet<QString> reach;
    // Relative to the project's folder.
    QStringList files;
};

// One module a line: its name, the modules it may include and its files, tab-separated.
QList<Module> parseModules(const QString &text)
{
    QList<Module> modules;
    for (const QString &line : text.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(u'\t');
        if (fields.size() != 3)
            continue;
        const QStringList reach = fields[1].split(u' ', Qt::SkipEmptyParts);
        modules.append({fields[0], QSet<QString>(reach.cbegin(), reach.cend()),
                        fields[2].split(u' ', Qt::SkipEmptyParts)});
    }
    return modules;
}

QString readText(const QString &path)
{
    return QString::fromUtf8(readFile(path));
}

// The project's file an include names, relative to the project, or empty for a header of Qt,
// the system or another library. Quoted names are looked for beside the file as well.
QString includedFile(const QDir &project, const QString &file, const QString &name, bool quoted)
{
    const QString fromSrc = QDir::cleanPath(QStringLiteral("src/") + name);
    if (QFile::exists(project.filePath(fromSrc)))
        return fromSrc;
    const QString beside = QDir::cleanPath(QFileInfo(file).path() + u'/' + name);
    if (quoted && QFile::exists(project.filePath(beside)))
        return beside;
    return {};
}

// What one module's files include from outside what it may use, one line each.
QStringList strayIncludes(const QDir &project, const QList<Module> &modules, const Module &module)
{
    QHash<QString, QString> owner;
    for (const Module &each : modules) {
        for (const QString &file : each.files)
            owner.insert(file, each.name);
    }
    static const QRegularExpression include(
        QStringLiteral(R"(^\s*#\s*include\s*(["<])([^">]+)[">])"),
        QRegularExpression::MultilineOption);
    QStringList stray;
    for (const QString &file : module.files) {
        auto matches = include.globalMatch(readText(project.filePath(file)));
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            const QString target =
                includedFile(project, file, match.captured(2), match.captured(1) == u"\"");
            if (target.isEmpty())
                continue;
            const QString targetModule = owner.value(target);
            if (targetModule.isEmpty())
                stray.append(
                    QStringLiteral("%1 includes %2, which no module lists").arg(file, target));
            else if (!module.reach.contains(targetModule))
                stray.append(QStringLiteral("%1 (%2) includes %3 (%4)")
                                 .arg(file, module.name, target, targetModule));
        }
    }
    return stray;
}

// Written by configuring, beside the build's other files.
QString mapPath()
{
    return qEnvironmentVariable("QUORVEL_BUILD_DIR") + QStringLiteral("/modules.txt");
}

} // namespace

void LayeringTest::includesStayInTheMap_data()
{
    QTest::addColumn<QString>("module");
    const QList<Module> modules = parseModules(readText(mapPath()));
    QVERIFY2(!modules.isEmpty(), qPrintable(QStringLiteral("No modules in ") + mapPath()));
    for (const Module &module : modules)
        QTest::newRow(qPrintable(module.name)) << module.name;
}

void LayeringTest::includesStayInTheMap()
{
    QFETCH(QString, module);
    const QDir project(qEnvironmentVariable("QUORVEL_SOURCE_DIR"));
    const QList<Module> modules = parseModules(readText(mapPath()));
    const auto found = std::find_if(modules.cbegin(), modules.cend(),
                                    [&](const Module &each) { return each.name == module; });
    QVERIFY(found != modules.cend());
    QVERIFY(!found->files.isEmpty());
    const QStringList stray = strayIncludes(project, modules, *found);
    QVERIFY2(stray.isEmpty(), qPrintable(stray.join(u'\n')));
}

void LayeringTest::aPlantedIncludeIsCaught_data()
{
    QTest::addColumn<QByteArray>("include");
    QTest::addColumn<int>("stray");
    // Low may use nothing; High uses Low.
    QTest::newRow("its own header") << QByteArray("#include \"Low/Low.h\"\n") << 0;
    QTest::newRow("beside it") << QByteArray("#include \"Low.h\"\n") << 0;
    QTest::newRow("a library's") << QByteArray("#include <QString>\n") << 0;
    QTest::newRow("a module above") << QByteArray("#include \"High/High.h\"\n") << 1;
    QTest::newRow("a module above, in brackets") << QByteArray("#include <High/High.h>\n") << 1;
    QTest::newRow("indented") << QByteArray("  #  include \"High/High.h\"\n") << 1;
    QTest::newRow("in no module") << QByteArray("#include \"Loose/Loose.h\"\n") << 1;
}

void LayeringTest::aPlantedIncludeIsCaught()
{
    QFETCH(QByteArray, include);
    QFETCH(int, stray);
    QTemporaryDir project;
    QVERIFY(project.isValid());
    QVERIFY(writeFile(project.filePath(QStringLiteral("src/Low/Low.h")), "#pragma once\n"));
    QVERIFY(writeFile(project.filePath(QStringLiteral("src/Low/Low.cpp")), include));
    QVERIFY(
        writeFile(project.filePath(QStringLiteral("src/High/High.h")), "#include \"Low/Low.h\"\n"));
    QVERIFY(writeFile(project.filePath(QStringLiteral("src/Loose/Loose.h")), "#pragma once\n"));
    const QList<Module> modules = parseModules(QStringLiteral(
        "Low\tLow\tsrc/Low/Low.h src/Low/Low.cpp\nHigh\tHigh Low\tsrc/High/High.h\n"));
    QCOMPARE(modules.size(), 2);
    QCOMPARE(strayIncludes(QDir(project.path()), modules, modules[0]).size(), stray);
    QVERIFY(strayIncludes(QDir(project.path()), modules, modules[1]).isEmpty());
}

QUORVEL_GUILESS_TEST_MAIN(LayeringTest)
#include "LayeringTest.moc"
