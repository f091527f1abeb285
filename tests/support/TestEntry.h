#pragma once

#include <QCoreApplication>
#include <QTest>

#include <vector>

// The test classes of one test folder are built into one program, which runs the one its first
// argument names (CTest passes it; see cmake/QuorvelTesting.cmake): each test still runs in a
// process of its own, and the Qt headers are compiled once per batch of tests instead of once
// per test. A test file ends with one of the macros below in place of Qt's QTEST_*MAIN, which
// would each define main().
namespace Quorvel::Testing {

using TestEntryFunction = int (*)(int argc, char *argv[]);

// Adds a test that the program runs when started with its name; two with one name stop the
// program as it starts.
bool addTestEntry(const char *name, TestEntryFunction run);

// The arguments the program was started with, the test's name included, ending with a null
// pointer: what a test that starts itself again (in a sandbox) passes on.
const std::vector<char *> &startArguments();

} // namespace Quorvel::Testing

// Runs `run(argc, argv)` when the program is started with the name Test; argv holds the
// program's path and the arguments after the name.
#define QUORVEL_TEST_ENTRY(Test, run)                                                              \
    [[maybe_unused]] static const bool quorvelTestEntry##Test =                                    \
        Quorvel::Testing::addTestEntry(#Test, run);

// As Qt's QTEST_MAIN_WRAPPER, as a function of the program's entries.
#define QUORVEL_TEST_WRAPPER(Test, ...)                                                            \
    static int quorvelRun##Test(int argc, char *argv[])                                            \
    {                                                                                              \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<Test>();                               \
        __VA_ARGS__                                                                                \
        Test test;                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }                                                                                              \
    QUORVEL_TEST_ENTRY(Test, quorvelRun##Test)

// In place of QTEST_GUILESS_MAIN: the test runs in a QCoreApplication.
#define QUORVEL_GUILESS_TEST_MAIN(Test)                                                            \
    QUORVEL_TEST_WRAPPER(Test, QCoreApplication application(argc, argv);                           \
                         QCoreApplication::setAttribute(Qt::AA_Use96Dpi, true);)

// In place of QTEST_APPLESS_MAIN: the test runs without an application object.
#define QUORVEL_APPLESS_TEST_MAIN(Test) QUORVEL_TEST_WRAPPER(Test, )
