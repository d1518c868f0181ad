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
    // beforePump runs first at every pump (the canvas hands its drawing to the next frame there),
    // beforeWait before the pump sleeps for events (the canvas shows its drawing at once: the run
    // stands still); without it, beforePump runs there too.
    explicit QtEventPump(std::function<void()> beforePump = {}, std::function<void()> beforeWait = {});
    ~QtEventPump() override;
    void pump() override;
    void waitForEvents() override;

private:
    static constexpr int kLongestWaitMs = 100;

    std::function<void()> m_beforePump;
    std::function<void()> m_beforeWait;
    std::unique_ptr<QTimer> m_wakeUp;
};

} // namespace tamrel
