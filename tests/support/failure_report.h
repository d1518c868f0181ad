// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the test kit's fakes and helpers fail a test without knowing the test framework: they call
// reportFailure, and the binary's framework header (gtest_reporting.h or qtest_reporting.h) has
// installed the reporter that records the failure in the current test. The test goes on after the
// report, as after a non-fatal check, so a fake must leave its caller in a state it can continue from.

#include <cstdio>
#include <cstdlib>
#include <string>

namespace tamrel::testing {

using FailureReporter = void (*)(const std::string& message, const char* file, int line);

inline FailureReporter& failureReporter()
{
    static FailureReporter reporter = nullptr;
    return reporter;
}

// Returns true, so that a framework header can install its reporter from a static initialiser.
inline bool setFailureReporter(FailureReporter reporter)
{
    failureReporter() = reporter;
    return true;
}

inline void reportFailure(const std::string& message, const char* file, int line)
{
    if (FailureReporter reporter = failureReporter()) {
        reporter(message, file, line);
        return;
    }
    // A binary that forgot its framework header: a failure must not pass unnoticed.
    std::fprintf(stderr, "%s:%d: %s (no test framework reporter installed)\n", file, line, message.c_str());
    std::abort();
}

} // namespace tamrel::testing
