#pragma once

#include "QuorvelWidgets/ViewRules.h"
#include "TestEntry.h"

#include <QApplication>
#include <QTest>

// The one way a test program that shows widgets starts: its QApplication is made here and the
// rules every window of the program follows are installed at once, as the program's main()
// installs them, so no window is tested under other rules than the program's. A test of one
// rule tests it beside the others, as it runs. Qt's QTEST_MAIN would make the QApplication
// without them; tests/Build/WidgetTestMainTest finds a test program that starts another way.
namespace Quorvel::Testing {

// Runs the test object's slots in a new QApplication under the program's rules. A program that
// must prepare something first (an X server, a sandbox to enter again) calls it from its own
// main() once that is done.
template<typename Test> int widgetTestMain(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // As QTEST_MAIN does: sizes in points come out the same on every display.
    QApplication::setAttribute(Qt::AA_Use96Dpi, true);
    ViewRules::install();
    Test test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

} // namespace Quorvel::Testing

// In place of QTEST_MAIN for a test that shows widgets.
#define QUORVEL_WIDGET_TEST_MAIN(Test)                                                             \
    static int quorvelRun##Test(int argc, char *argv[])                                            \
    {                                                                                              \
        return Quorvel::Testing::widgetTestMain<Test>(argc, argv);                                 \
    }                                                                                              \
    QUORVEL_TEST_ENTRY(Test, quorvelRun##Test)
