// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The clock on Qt and the standard library.

#include "platform_services.h"

namespace tamrel {

class QtClock final : public Clock {
public:
    double secondsSinceMidnight() override;
    double monotonicSeconds() override;
    void pause(double seconds) override;
};

} // namespace tamrel
