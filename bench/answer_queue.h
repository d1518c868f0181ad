// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The parameter dialogs of the benchmarks: answered from a queue, with a hook at the last answer, where
// the measured part of a run or a sweep begins.

#include "platform_services.h"

#include <deque>
#include <functional>
#include <string>

namespace tamrel::bench {

class AnswerQueue final : public Dialogs {
public:
    std::string inputBox(std::string_view, std::string_view, std::string_view, int, int) override
    {
        if (answers.empty())
            return {};
        std::string answer = answers.front();
        answers.pop_front();
        if (answers.empty() && afterLastAnswer)
            afterLastAnswer();
        return answer;
    }
    void messageBox(std::string_view, std::string_view) override {}

    std::deque<std::string> answers;
    std::function<void()> afterLastAnswer;
};

} // namespace tamrel::bench
