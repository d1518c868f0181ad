// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's side of the browser edition's sweep benchmark (tools/bench-web.sh): a full mode-b
// sweep (step 1 V, Ug 2 V, SE 0.3, scroll bar at 10) through the real menu and simulation window, from
// the last answer to the curve. Prints the median of the turns in seconds, then the counts of the
// last sweep's runs.
//
//   sweep_seconds [turns]

#include "answer_queue.h"
#include "menu_window.h"
#include "qt_fonts.h"
#include "program.h"
#include "random_source.h"
#include "sim_window.h"
#include "voltage_sweep.h"

#include <QApplication>
#include <QPushButton>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace tamrel;

namespace {

class StillClock final : public Clock {
public:
    double secondsSinceMidnight() override { return 36000.25; }
    double monotonicSeconds() override { return 36000.25; }
};

} // namespace

int main(int argc, char** argv)
{
    const int turns = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QApplication app(argc, argv);
    installFontSubstitutes();
    StillClock clock;
    SeededRandom random;
    bench::AnswerQueue dialogs;
    Program program(ProgramServices{clock, random, &dialogs, [] { return 0.2; },
                                    [](QWidget&) { return PrintResult::Printed; }});
    program.start();

    std::vector<double> seconds;
    std::vector<int> counts;
    for (int turn = 0; turn < turns; ++turn) {
        program.menu().cmdb()->click();
        SimWindow* sim = program.simulation();
        dialogs.answers = {"1", "2", ".3"};
        std::chrono::steady_clock::time_point lastAnswer;
        dialogs.afterLastAnswer = [&lastAnswer] { lastAnswer = std::chrono::steady_clock::now(); };
        sim->findChild<QPushButton*>(QStringLiteral("cmdStart"))->click();
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - lastAnswer).count());
        counts.clear();
        for (double UB = 1.0; UB <= 30.0; UB += 1.0)
            counts.push_back(sim->controller().currents()[*currentIndex(UB + 1.0)]);
        sim->findChild<QPushButton*>(QStringLiteral("cmdNeu"))->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::sort(seconds.begin(), seconds.end());
    std::printf("%.6f\n", seconds[seconds.size() / 2]);
    for (const int IA : counts)
        std::printf("%d ", IA);
    std::printf("\n");
    return EXIT_SUCCESS;
}
