// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The test kit's failures in a GoogleTest binary: each one a non-fatal failure of the running test.

#include "failure_report.h"

#include <gtest/gtest.h>

namespace tamrel::testing::detail {

inline void reportToGoogleTest(const std::string& message, const char* file, int line)
{
    ADD_FAILURE_AT(file, line) << message;
}

inline const bool kReportsToGoogleTest = setFailureReporter(&reportToGoogleTest);

} // namespace tamrel::testing::detail
