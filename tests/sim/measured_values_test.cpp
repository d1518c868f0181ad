// SPDX-License-Identifier: GPL-3.0-or-later
// The measured values as a spreadsheet table: the rows of a sweep against the entries its runs were
// stored at, a mode-a run, and when the handler has a table to give at all.

#include "controller_rig.h"
#include "measured_values.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

using namespace tamrel;
using namespace tamrel::testing;

namespace {

std::vector<std::string> lines(const std::string& table)
{
    std::vector<std::string> out;
    std::istringstream in(table);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// The table of a hand-made set of entries: rows left to right as the curve draws them, entries no
// run has stored and entries the curve does not draw (0, 36 and beyond) left out.
TEST(SweepTable, TheEntriesTheCurveDrawsInItsOrder)
{
    CurrentArray currents{};
    for (std::size_t k = 0; k < currents.size(); ++k)
        currents[k] = 100 + static_cast<int>(k);
    EntryVolts volts = noEntryVolts();
    volts[0] = 7.0;
    volts[1] = 0.5;
    volts[9] = 5.0;
    volts[4] = 3.0;
    volts[35] = 29.5;
    volts[36] = 30.0;
    volts[60] = 1.0;
    EXPECT_EQ(sweepTable(currents, volts, ","), "Ub in V\tIa\n0,5\t101\n3\t104\n5\t109\n29,5\t135\n");
    EXPECT_EQ(sweepTable(currents, noEntryVolts(), "."), "Ub in V\tIa\n");
}

struct SweepRowsCase {
    const char* name;
    const char* step;
    // Ub of each run as written, and the entry its count was stored at.
    std::vector<std::pair<std::string, std::size_t>> rows;
};

void PrintTo(const SweepRowsCase& c, std::ostream* os) { *os << c.name; }

std::vector<std::pair<std::string, std::size_t>> wholeVolts(int from, int step, int to)
{
    std::vector<std::pair<std::string, std::size_t>> rows;
    for (int u = from; u <= to; u += step)
        rows.emplace_back(std::to_string(u), static_cast<std::size_t>(u + step));
    return rows;
}

class SweepRows : public ::testing::TestWithParam<SweepRowsCase>, public ControllerRig {};

// A whole sweep through the Start handler: one row per run, its Ub and the count of the entry it
// was stored at (SE 0.3, so the counts differ from entry to entry).
TEST_P(SweepRows, OneRowPerRunWithTheCountOfItsEntry)
{
    const auto& c = GetParam();
    menu.E9 = 1;
    dialogs.answers = {c.step, "2", "0.3"};
    click();
    ASSERT_EQ(controller.phase(), Phase::CurveShown);

    const auto got = lines(measuredValues(controller, ",").value_or(""));
    std::vector<std::string> expected{"Ub in V\tIa"};
    for (const auto& [ub, entry] : c.rows)
        expected.push_back(ub + "\t" + std::to_string(controller.currents()[entry]));
    EXPECT_EQ(got, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, SweepRows,
    ::testing::Values(
        SweepRowsCase{"OneVolt", "1", wholeVolts(1, 1, 30)},
        SweepRowsCase{"FourVolts", "4", wholeVolts(1, 4, 29)},
        // Halves round to the even entry: 2.5 + 1.5 = 4, 1 + 1.5 = 2.5 -> 2, 5.5 -> 6.
        SweepRowsCase{"OneAndAHalfVolts",
                      "1.5",
                      {{"1", 2},     {"2,5", 4},   {"4", 6},     {"5,5", 7},   {"7", 8},
                       {"8,5", 10},  {"10", 12},   {"11,5", 13}, {"13", 14},   {"14,5", 16},
                       {"16", 18},   {"17,5", 19}, {"19", 20},   {"20,5", 22}, {"22", 24},
                       {"23,5", 25}, {"25", 26},   {"26,5", 28}, {"28", 30},   {"29,5", 31}}},
        SweepRowsCase{"ThreeAndAHalfVolts", "3.5",
                      {{"1", 4}, {"4,5", 8}, {"8", 12}, {"11,5", 15}, {"15", 18}, {"18,5", 22},
                       {"22", 26}, {"25,5", 29}, {"29", 32}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RunTable, UbUgSeAndTheCount)
{
    RunRecord run;
    run.UB = 10.5;
    run.UG = 2;
    run.SE = 0.3;
    run.IA = 13;
    EXPECT_EQ(lines(runTable(run, ",")), (std::vector<std::string>{"Ub in V\tUg in V\tSE\tIa", "10,5\t2\t0,3\t13"}));
    run.UG = 0;
    EXPECT_EQ(lines(runTable(run, ".")).at(1), "10.5\t0\t0.3\t13");
}

// The cells' number form: 15 significant digits, a leading zero, a minus only where the value is
// below zero, the exponent form of the standard library.
TEST(RunTable, CellsKeepFifteenDigitsAndTheirSign)
{
    const struct {
        double value;
        const char* cell;
    } cases[] = {
        {-0.0, "0"},
        {-2.0, "-2"},
        {-1.0, "-1"},
        {1.0 / 3, "0,333333333333333"},
        {-123456.789012345, "-123456,789012345"},
        {1e-5, "1e-05"},
        {-1.23456789012346e-308, "-1,23456789012346e-308"},
    };
    RunRecord run;
    run.UB = 10;
    run.SE = 0;
    for (const auto& c : cases) {
        run.UG = c.value;
        EXPECT_EQ(lines(runTable(run, ",")).at(1), std::string("10\t") + c.cell + "\t0\t0") << c.cell;
    }
}

// Which table the handler gives, run by run.
class HandlerValues : public ::testing::Test, public ControllerRig {
protected:
    std::optional<std::string> values() const { return measuredValues(controller, ","); }
    static long tablesAmong(const std::vector<std::optional<std::string>>& looks)
    {
        return std::count_if(looks.begin(), looks.end(), [](const auto& v) { return v.has_value(); });
    }
};

TEST_F(HandlerValues, AModeARunGivesItsValuesOnlyOnceItHasEnded)
{
    EXPECT_EQ(values(), std::nullopt) << "fresh window";
    dialogs.answers = {"10.5", "2", "0"};
    std::vector<std::optional<std::string>> duringFirst;
    pump.everyPump = [&](int) { duringFirst.push_back(values()); };
    click();
    ASSERT_EQ(controller.phase(), Phase::RunShown);
    ASSERT_FALSE(duringFirst.empty());
    EXPECT_EQ(tablesAmong(duringFirst), 0);
    EXPECT_EQ(values(), "Ub in V\tUg in V\tSE\tIa\n10,5\t2\t0\t27\n");

    // Again, then Start: the next run is drawn while the phase still says the last one is shown.
    flags.HH = 1;
    dialogs.answers = {"5", "2", "0"};
    std::vector<std::optional<std::string>> duringSecond;
    dialogs.onAsk = [&](const DialogCall&) { duringSecond.push_back(values()); };
    pump.everyPump = [&](int) { duringSecond.push_back(values()); };
    click();
    ASSERT_GT(duringSecond.size(), 3U);
    EXPECT_EQ(tablesAmong(duringSecond), 0) << "of " << duringSecond.size() << " looks during the click";
    EXPECT_EQ(values(), "Ub in V\tUg in V\tSE\tIa\n5\t2\t0\t27\n");
}

TEST_F(HandlerValues, ASweepGivesOneRowPerRunOnceTheCurveIsShown)
{
    menu.E9 = 1;
    // UG 2, SE 0: the run at 1 V counts nothing, every later run all 27 electrons.
    dialogs.answers = {"2", "2", "0"};
    bool seenDuringSweep = false;
    pump.everyPump = [&](int) { seenDuringSweep = seenDuringSweep || values().has_value(); };
    click();
    ASSERT_EQ(controller.phase(), Phase::CurveShown);
    EXPECT_FALSE(seenDuringSweep);

    const auto rows = lines(values().value_or(""));
    const auto voltages = sceneVoltages();
    ASSERT_EQ(voltages.size(), 15U);
    ASSERT_EQ(rows.size(), voltages.size() + 1);
    EXPECT_EQ(rows[0], "Ub in V\tIa");
    for (std::size_t i = 0; i < voltages.size(); ++i)
        EXPECT_EQ(rows[i + 1], std::to_string(static_cast<int>(voltages[i])) + (i == 0 ? "\t0" : "\t27"));
}

TEST_F(HandlerValues, AStepOfOnePointOneKeepsFifteenDigits)
{
    // 1 + 1.1 + 1.1 is 3.2000000000000002 in binary; the sweep's last run is at 29.6 (27 steps).
    menu.E9 = 1;
    dialogs.answers = {"1.1", "2", "0"};
    click();
    const auto got = lines(values().value_or(""));
    ASSERT_EQ(got.size(), 1U + 27U);
    EXPECT_EQ(got[3].substr(0, 4), "3,2\t");
    EXPECT_EQ(got.back().substr(0, 5), "29,6\t");
}

// A second sweep in the same window (the again button while the first curve is shown): the table
// lists what the curve shows, the new sweep's runs and the first sweep's entries between them.
TEST_F(HandlerValues, ASecondSweepKeepsTheFirstSweepsEntriesAsTheCurveDoes)
{
    menu.E9 = 1;
    dialogs.answers = {"1", "2", "0.3", "4", "2", "0.3"};
    bool again = false;
    pump.everyPump = [&](int) {
        if (!again && countPrinted("Beschleunigungsspanunung Ub in Volt") == 1) {
            flags.HH = 1;
            again = true;
        }
    };
    click();
    ASSERT_TRUE(again);
    ASSERT_EQ(controller.phase(), Phase::CurveShown);

    std::vector<std::string> expected{"Ub in V\tIa"};
    for (std::size_t k = 2; k <= 33; ++k) {
        const bool second = k % 4 == 1;
        if (k == 32)
            continue; // neither sweep stores there
        expected.push_back(std::to_string(second ? k - 4 : k - 1) + "\t" + std::to_string(controller.currents()[k]));
    }
    EXPECT_EQ(lines(values().value_or("")), expected);
}

} // namespace
