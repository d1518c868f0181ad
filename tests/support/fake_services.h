// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Scripted stand-ins for the program's services, shared by the GoogleTest and the Qt Test binaries:
// controls that remember their state, dialogs that answer from a queue, a pump that can act at chosen
// pumps (a click on the again button, leaving the window); with them the fixed clock and the counting
// canvas. Failures go through reportFailure (failure_report.h).

#include "counting_canvas.h"
#include "failure_report.h"
#include "fixed_clock.h"
#include "platform_services.h"
#include "start_controller.h"
#include "texts.h"

#include <algorithm>
#include <array>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tamrel::testing {

// Once the window has been left, no service may be touched any more; the fakes count what still is.
struct LeaveWatch {
    bool left = false;
    int touchesAfterLeave = 0;
    void touch()
    {
        if (left)
            ++touchesAfterLeave;
    }
};

inline const char* controlName(Control control)
{
    switch (control) {
    case Control::Start:
        return "Start";
    case Control::Again:
        return "Again";
    case Control::Readout:
        return "Readout";
    case Control::ModeText:
        return "ModeText";
    case Control::Speed:
        return "Speed";
    }
    return "?";
}

// The controls as the simulation window creates them; every change is also logged in order, e.g.
// "enabled Start 0" or "text Readout Auffängerstrom Ia: 27".
class FakeControls : public SimControls {
public:
    struct State {
        std::string caption;
        std::string text;
        bool visible = true;
        bool enabled = true;
    };

    explicit FakeControls(LeaveWatch* watch = nullptr) : m_watch(watch)
    {
        at(Control::Start).caption = texts::controls::kStart;
        at(Control::Readout).text = texts::controls::kReadout;
        at(Control::Readout).visible = false;
        at(Control::ModeText).text = texts::controls::kModeText;
    }

    void setCaption(Control c, std::string_view caption) override
    {
        touch();
        at(c).caption = caption;
        log("caption", c, std::string(caption));
    }
    void setText(Control c, std::string_view text) override
    {
        touch();
        at(c).text = text;
        log("text", c, std::string(text));
    }
    void setVisible(Control c, bool visible) override
    {
        touch();
        at(c).visible = visible;
        log("visible", c, visible ? "1" : "0");
    }
    void setEnabled(Control c, bool enabled) override
    {
        touch();
        at(c).enabled = enabled;
        log("enabled", c, enabled ? "1" : "0");
    }
    int speedValue() const override
    {
        touch();
        return speed;
    }
    void setSpeedValue(int value) override
    {
        touch();
        speed = value;
        speedSets.push_back(value);
        log("speed", Control::Speed, std::to_string(value));
    }
    bool speedHeld() const override
    {
        touch();
        return held;
    }

    const State& state(Control c) const { return m_states[static_cast<std::size_t>(c)]; }
    const std::vector<std::string>& changes() const { return m_log; }
    int countOf(const std::string& change) const
    {
        return static_cast<int>(std::count(m_log.begin(), m_log.end(), change));
    }

    // What the user does with the scroll bar: its value, and whether the mouse is held on it.
    int speed = 50;
    bool held = false;
    std::vector<int> speedSets;

private:
    State& at(Control c) { return m_states[static_cast<std::size_t>(c)]; }
    void touch() const
    {
        if (m_watch)
            m_watch->touch();
    }
    void log(const char* what, Control c, const std::string& value)
    {
        m_log.push_back(std::string(what) + ' ' + controlName(c) + ' ' + value);
    }

    LeaveWatch* m_watch;
    std::array<State, 5> m_states{};
    std::vector<std::string> m_log;
};

// One input dialog as the program opened it, or one message box (its text in prompt, no default and
// no position).
struct DialogCall {
    std::string prompt;
    std::string title;
    std::string defaultAnswer = {};
    int leftTwips = 0;
    int topTwips = 0;
    friend bool operator==(const DialogCall&, const DialogCall&) = default;
};
using Asked = DialogCall;

// The call a parameter dialog must make: its words as the user reads them, at the place every
// parameter dialog opens.
inline DialogCall askedFor(const texts::dialog::Words& dialog)
{
    return {std::string(dialog.prompt), std::string(dialog.title), std::string(dialog.defaultAnswer),
            texts::dialog::kLeftTwips, texts::dialog::kTopTwips};
}

// Answers the input dialogs from a queue; a dialog for which no answer is left fails the test and is
// cancelled.
class ScriptedDialogs final : public Dialogs {
public:
    explicit ScriptedDialogs(LeaveWatch* watch = nullptr) : m_watch(watch) {}

    std::string inputBox(std::string_view prompt, std::string_view title, std::string_view defaultAnswer,
                         int leftTwips, int topTwips) override
    {
        if (m_watch)
            m_watch->touch();
        calls.push_back({std::string(prompt), std::string(title), std::string(defaultAnswer), leftTwips,
                         topTwips});
        if (onAsk)
            onAsk(calls.back());
        if (answers.empty()) {
            reportFailure("no answer left for the dialog \"" + std::string(title) + '"', __FILE__, __LINE__);
            return {};
        }
        std::string answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void messageBox(std::string_view text, std::string_view title) override
    {
        if (m_watch)
            m_watch->touch();
        messages.push_back({std::string(text), std::string(title)});
    }

    std::deque<std::string> answers;
    std::vector<DialogCall> calls;
    std::vector<DialogCall> messages;
    // Runs when a dialog opens, before it is answered.
    std::function<void(const DialogCall&)> onAsk;

private:
    LeaveWatch* m_watch;
};

// Counts pumps and waits; runs an action at the n-th pump or wait (counting from 1), and a callback at
// every pump (which sees the number of that pump).
class ScriptedPump : public EventPump {
public:
    explicit ScriptedPump(LeaveWatch* watch = nullptr) : m_watch(watch) {}

    void pump() override
    {
        if (m_watch)
            m_watch->touch();
        ++m_pumps;
        if (everyPump)
            everyPump(m_pumps);
        run(m_atPump, m_pumps);
    }
    void waitForEvents() override
    {
        if (m_watch)
            m_watch->touch();
        ++m_waits;
        run(m_atWait, m_waits);
    }

    void atPump(int n, std::function<void()> action) { m_atPump[n] = std::move(action); }
    void atWait(int n, std::function<void()> action) { m_atWait[n] = std::move(action); }
    int pumps() const { return m_pumps; }
    int waits() const { return m_waits; }

    std::function<void(int)> everyPump;

private:
    static void run(std::map<int, std::function<void()>>& actions, int n)
    {
        const auto it = actions.find(n);
        if (it != actions.end())
            it->second();
    }

    LeaveWatch* m_watch;
    int m_pumps = 0;
    int m_waits = 0;
    std::map<int, std::function<void()>> m_atPump;
    std::map<int, std::function<void()>> m_atWait;
};

} // namespace tamrel::testing
