/*
 * Judges a case by one process-wide failure counter, read before and after its body. CHECK and
 * CHECK_EQ pass the source position and the text of a failed expression to fail(), which raises
 * the counter and prints at once, while REQUIRE also returns from the function it stands in. run()
 * walks the table in order, so a case needs no result of its own.
 */
#pragma once

// A small test runner for the Windows host's tests: checks go on after a failure, and the
// program ends with "N passed, N failed" and exit code 1 when any case failed.
#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace check {

struct Case {
    const char* name;
    std::function<void()> body;
};

// The local static of an inline function is one counter shared by every file that includes this
// header.
inline int& failures()
{
    static int count = 0;
    return count;
}

inline void fail(const char* file, int line, const std::string& what)
{
    ++failures();
    std::printf("    FAIL %s:%d: %s\n", file, line, what.c_str());
    std::fflush(stdout);
}

// Both types need == and a stream <<, even when the values are equal, because the failure text is
// compiled in either way.
template <typename A, typename B>
void equal(const char* file, int line, const char* text, const A& actual, const B& expected)
{
    if (!(actual == expected)) {
        std::ostringstream out;
        out << text << ": got " << actual << ", expected " << expected;
        fail(file, line, out.str());
    }
}

// Runs the cases whose name holds `filter` (all with an empty one).
inline int run(const std::vector<Case>& cases, const char* filter)
{
    int passed = 0;
    int failed = 0;
    for (const Case& c : cases) {
        if (filter != nullptr && *filter != '\0' && std::strstr(c.name, filter) == nullptr)
            continue;
        std::printf("%s\n", c.name);
        std::fflush(stdout);
        // The counter is not reset between cases: a body that moves it from 2 to 5 still counts as
        // one failed case.
        const int before = failures();
        c.body();
        if (failures() == before)
            ++passed;
        else
            ++failed;
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    // A filter that matches no case also gives 1, so a misspelt name does not look like success.
    return failed == 0 && passed > 0 ? 0 : 1;
}

}  // namespace check

#define CHECK(condition)                                                                                               \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            ::check::fail(__FILE__, __LINE__, #condition);                                                             \
    } while (false)
#define CHECK_EQ(actual, expected) ::check::equal(__FILE__, __LINE__, #actual, (actual), (expected))
// Ends the case on a failed precondition.
#define REQUIRE(condition)                                                                                             \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            ::check::fail(__FILE__, __LINE__, #condition);                                                             \
            return;                                                                                                    \
        }                                                                                                              \
    } while (false)
