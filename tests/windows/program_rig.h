#pragma once
// A whole program on the offscreen platform with scripted services: dialogs answered from a queue, a
// calibration that counts its calls, a printer that records what it was given.

#include "backdrop_window.h"
#include "menu_window.h"
#include "program.h"
#include "qt_canvas.h"
#include "random_source.h"
#include "sim_window.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace tamrel::testing {

struct Asked {
    std::string prompt;
    std::string title;
    std::string defaultAnswer;
};

class ScriptedDialogs final : public Dialogs {
public:
    std::string inputBox(std::string_view prompt, std::string_view title, std::string_view defaultAnswer, int,
                         int) override
    {
        calls.push_back({std::string(prompt), std::string(title), std::string(defaultAnswer)});
        if (onAsk)
            onAsk(calls.back());
        if (answers.empty()) {
            QTest::qFail(qPrintable(QStringLiteral("no answer left for \"%1\"").arg(QString::fromStdString(
                             std::string(title)))),
                         __FILE__, __LINE__);
            return {};
        }
        std::string answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void messageBox(std::string_view text, std::string_view title) override
    {
        messages.push_back({std::string(text), std::string(title), {}});
    }

    std::deque<std::string> answers;
    std::vector<Asked> calls;
    std::vector<Asked> messages; // text in prompt
    std::function<void(const Asked&)> onAsk;
};

class FixedClock final : public Clock {
public:
    double secondsSinceMidnight() override { return 36000.25; }
    double monotonicSeconds() override { return 100.0; }
};

struct ProgramRig {
    FixedClock clock;
    SeededRandom random;
    ScriptedDialogs dialogs;
    int calibrations = 0;
    // So large that a paced step waits no more than one pass: floor(50 / DTT) = 0.
    double measuredDTT = 1000.0;
    PrintResult printResult = PrintResult::Printed;
    std::vector<QWidget*> printed;

    Program program{ProgramServices{
        clock, random, &dialogs,
        [this] {
            ++calibrations;
            return measuredDTT;
        },
        [this](QWidget& window) {
            printed.push_back(&window);
            return printResult;
        }}};
    QSignalSpy finished{&program, &Program::finished};
    QSignalSpy menuLoads{&program.menu(), &MenuWindow::loaded};

    MenuWindow& menu() { return program.menu(); }

    // Start-up, then a click on the mode's button; the new simulation window.
    SimWindow* openMode(int mode)
    {
        if (!program.menu().isVisible())
            program.start();
        (mode == 0 ? menu().cmda() : menu().cmdb())->click();
        return program.simulation();
    }
};

template <typename T = QWidget>
T* control(QWidget* window, const char* name)
{
    T* found = window ? window->findChild<T*>(QLatin1String(name)) : nullptr;
    if (!found)
        qWarning("no control %s", name);
    return found;
}

inline void processDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Runs action after the given number of further event pumps: each pump handles the events posted
// before it, so a call that posts itself again is handled once per pump.
inline void afterPumps(int pumps, std::function<void()> action)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [pumps, action = std::move(action)]() mutable {
            if (pumps <= 1)
                action();
            else
                afterPumps(pumps - 1, std::move(action));
        },
        Qt::QueuedConnection);
}

inline bool hasColourInRow(const QImage& picture, int row, QRgb colour)
{
    for (int x = 0; x < picture.width(); ++x)
        if (picture.pixel(x, row) == colour)
            return true;
    return false;
}

} // namespace tamrel::testing
