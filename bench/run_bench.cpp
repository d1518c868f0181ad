// SPDX-License-Identifier: GPL-3.0-or-later
// One complete run (Ub 10.5 V, Ug 2 V, SE 0.3) without pacing: the model alone, and the model drawing
// into the Qt canvas off screen. The counter ns/step is the time per drawn track point.

#include "electron_model.h"
#include "qt_canvas.h"
#include "qt_services.h"
#include "random_source.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace tamrel;

// Counts the track points and passes every call on (or drops it when there is no target).
class CountingCanvas final : public Canvas {
public:
    // The target is borrowed, not owned, and must outlive this object; null makes every drawing
    // call a no-op apart from the count.
    explicit CountingCanvas(Canvas* target = nullptr) : m_target(target) {}

    void clear() override { if (m_target) m_target->clear(); }
    void drawPoint(double x, double y, Colour c) override
    {
        // Counted before the target is checked, so a run without a canvas still has a divisor for
        // ns/step.
        ++m_points;
        if (m_target)
            m_target->drawPoint(x, y, c);
    }
    void drawLine(double x1, double y1, double x2, double y2) override
    {
        if (m_target)
            m_target->drawLine(x1, y1, x2, y2);
    }
    void drawBox(double x1, double y1, double x2, double y2, Colour c) override
    {
        if (m_target)
            m_target->drawBox(x1, y1, x2, y2, c);
    }
    void drawCircle(double x, double y, double r, Colour c) override
    {
        if (m_target)
            m_target->drawCircle(x, y, r, c);
    }
    void print(const std::vector<PrintItem>& items, LineEnd end) override
    {
        if (m_target)
            m_target->print(items, end);
    }
    void setForeColour(Colour c) override { if (m_target) m_target->setForeColour(c); }
    // Without a target nothing remembers setForeColour(), so the answer stays kBlack whatever was
    // set.
    Colour foreColour() const override { return m_target ? m_target->foreColour() : kBlack; }
    void setFontSize(double points) override { if (m_target) m_target->setFontSize(points); }
    void setCurrentPosition(double x, double y) override { if (m_target) m_target->setCurrentPosition(x, y); }
    void captureBackground() override { if (m_target) m_target->captureBackground(); }
    void useBlankBackground() override { if (m_target) m_target->useBlankBackground(); }

    long points() const { return m_points; }

private:
    Canvas* m_target;
    // Runs on over all iterations: clear() empties the target but leaves this total alone.
    long m_points = 0;
};

void runOnce(benchmark::State& state, Canvas* target)
{
    CountingCanvas canvas(target);
    NoHooks hooks;
    // Summed over all iterations, to match the point total that it is divided by at the end.
    std::chrono::steady_clock::duration busy{};
    for (auto _ : state) {
        // Clearing the canvas and preparing a fresh record and generator stay out of the
        // benchmark's time.
        state.PauseTiming();
        canvas.clear();
        RunRecord run;
        prepareRun(run, 10.5, 2.0, 0.3);
        SeededRandom random;
        state.ResumeTiming();
        // Read after ResumeTiming(), so the cost of pausing and resuming does not enter ns/step.
        const auto start = std::chrono::steady_clock::now();
        runElectrons(run, canvas, random, hooks);
        busy += std::chrono::steady_clock::now() - start;
        // Keeps the compiler from discarding a result that nothing else here reads.
        benchmark::DoNotOptimize(run.IA);
    }
    // The mean per run: 1200 points over 3 iterations give 400.
    state.counters["steps"] = benchmark::Counter(static_cast<double>(canvas.points()) / state.iterations());
    state.counters["ns/step"] =
        std::chrono::duration<double, std::nano>(busy).count() / static_cast<double>(canvas.points());
}

void BM_RunModelOnly(benchmark::State& state) { runOnce(state, nullptr); }

void BM_RunDrawnOnQtCanvas(benchmark::State& state)
{
    // Made once, outside the timed loop; runOnce() clears it before each run.
    QtCanvas canvas;
    runOnce(state, &canvas);
}

void BM_PointOnQtCanvas(benchmark::State& state)
{
    QtCanvas canvas;
    double x = 4.0;
    for (auto _ : state) {
        canvas.drawPoint(x, 100.0, kBlue);
        // Walks x from 4.0 in steps of 0.7 up to about 630.5, the first value past 630, then
        // starts again at 4.0: 896 positions in a row, all at the same height.
        x = x > 630.0 ? 4.0 : x + 0.7;
    }
}

void BM_CircleOnQtCanvas(benchmark::State& state)
{
    QtCanvas canvas;
    double x = 4.0;
    for (auto _ : state) {
        canvas.drawCircle(x, 100.0, 4.0, kRed);
        x = x > 630.0 ? 4.0 : x + 0.7;
    }
}

BENCHMARK(BM_RunModelOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RunDrawnOnQtCanvas)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PointOnQtCanvas);
BENCHMARK(BM_CircleOnQtCanvas);

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which chooses its platform plugin while it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tamrel::installFontSubstitutes();
    // Takes the benchmark library's own flags out of what QApplication has left in argv.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
