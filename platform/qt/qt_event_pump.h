// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The event pump on Qt: the long Start handler hands the window its pending events here.

#include "platform_services.h"

#include <functional>
#include <memory>

class QTimer;

namespace tamrel {

class QtEventPump final : public EventPump {
public:
    // beforePump runs first at every pump (the canvas flushes its dirty region there).
    explicit QtEventPump(std::function<void()> beforePump = {});
    ~QtEventPump() override;
    void pump() override;
    void waitForEvents() override;

private:
    static constexpr int kLongestWaitMs = 100;

    std::function<void()> m_beforePump;
    std::unique_ptr<QTimer> m_wakeUp;
};

} // namespace tamrel
