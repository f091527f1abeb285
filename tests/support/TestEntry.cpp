/*
 * Keeps a map from test name to entry function, filled by the test files' static initializers
 * before main runs. main keeps the whole argument list for startArguments, then runs the entry its
 * first argument names with that name removed. A missing or unknown name lists the registered
 * tests instead and returns 2.
 */
#include "TestEntry.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace Quorvel::Testing {

namespace {

// A function-local static exists at its first use, so registering from another file's static
// initializer does not depend on the order files are initialized in.
std::map<std::string, TestEntryFunction> &entries()
{
    static std::map<std::string, TestEntryFunction> registered;
    return registered;
}

std::vector<char *> &arguments()
{
    static std::vector<char *> started;
    return started;
}

int listEntries(const char *program, const char *problem)
{
    std::fprintf(stderr, "%s\nUsage: %s TEST [QtTest options]. Its tests:\n", problem, program);
    for (const auto &[name, run] : entries())
        std::fprintf(stderr, "  %s\n", name.c_str());
    return 2;
}

} // namespace

bool addTestEntry(const char *name, TestEntryFunction run)
{
    if (!entries().emplace(name, run).second) {
        std::fprintf(stderr, "Two tests named %s in one program\n", name);
        std::abort();
    }
    return true;
}

const std::vector<char *> &startArguments()
{
    return arguments();
}

} // namespace Quorvel::Testing

int main(int argc, char *argv[])
{
    using namespace Quorvel::Testing;
    arguments().assign(argv, argv + argc);
    // Ends with a null pointer, as argv itself does.
    arguments().push_back(nullptr);
    if (argc < 2)
        return listEntries(argv[0], "Which test? None was named.");
    const auto found = entries().find(argv[1]);
    if (found == entries().end())
        return listEntries(argv[0], (std::string("No test named ") + argv[1]).c_str());
    // The test sees the program's path and what follows its name, as if started alone.
    std::vector<char *> testArguments{argv[0]};
    testArguments.insert(testArguments.end(), argv + 2, argv + argc);
    testArguments.push_back(nullptr);
    // For example, "prog FooTest -v2" calls FooTest's entry with argc 2 and argv {"prog", "-v2",
    // null}.
    return found->second(argc - 1, testArguments.data());
}
