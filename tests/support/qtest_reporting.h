// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The test kit's failures in a Qt Test binary: each one fails the running test function, which goes
// on to its end (a QCOMPARE after it may still add its own failure).

#include "failure_report.h"

#include <QTest>

namespace tamrel::testing::detail {

inline void reportToQtTest(const std::string& message, const char* file, int line)
{
    QTest::qFail(message.c_str(), file, line);
}

inline const bool kReportsToQtTest = setFailureReporter(&reportToQtTest);

} // namespace tamrel::testing::detail
