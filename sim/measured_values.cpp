// SPDX-License-Identifier: GPL-3.0-or-later
#include "measured_values.h"

#include "number_text.h"

#include <cmath>

namespace tamrel {

// Shortest general form with at most 15 significant digits, as the canvas prints numbers, so a step
// of 1.1 gives 4.3, not 4.300000000000001. Unlike the canvas, a leading zero stays ("0,3"): that is
// what a spreadsheet reads.
std::string valueText(double value, std::string_view decimalSeparator)
{
    if (value == 0.0)
        value = 0.0; // no "-0"
    std::string out;
    // The point is replaced character by character because the separator is a string and need not
    // be one character long.
    for (const char c : generalDecimal(value, 15)) {
        if (c == '.')
            out += decimalSeparator;
        else
            out += c;
    }
    return out;
}

std::vector<SweepRow> curveRows(const CurrentArray& currents, const EntryVolts& volts)
{
    std::vector<SweepRow> rows;
    // Both arrays share the index k. A NaN voltage marks an entry without a stored run, so its
    // count is left out instead of appearing as a measured value.
    for (std::size_t k = kFirstDrawnEntry; k <= kLastDrawnEntry; ++k)
        if (!std::isnan(volts[k]))
            rows.push_back({volts[k], currents[k]});
    return rows;
}

std::string sweepTable(const CurrentArray& currents, const EntryVolts& volts, std::string_view decimalSeparator)
{
    // The header is written even when no entry has a voltage, so the result is never an empty
    // string.
    std::string table = "Ub in V\tIa\n";
    for (const SweepRow& row : curveRows(currents, volts))
        table += valueText(row.UB, decimalSeparator) + '\t' + std::to_string(row.IA) + '\n';
    return table;
}

std::string runTable(const RunRecord& run, std::string_view decimalSeparator)
{
    return "Ub in V\tUg in V\tSE\tIa\n" + valueText(run.UB, decimalSeparator) + '\t' +
           valueText(run.UG, decimalSeparator) + '\t' + valueText(run.SE, decimalSeparator) + '\t' +
           std::to_string(run.IA) + '\n';
}

std::optional<std::string> measuredValues(const StartController& controller, std::string_view decimalSeparator)
{
    // Tested before the phase, so a click in progress yields nothing even if the phase already
    // names a finished picture.
    if (controller.busy())
        return std::nullopt;
    // A finished sweep is read from the arrays and a single run from the run record; the two
    // remaining phases break out to the empty result below.
    switch (controller.phase()) {
    case Phase::CurveShown:
        return sweepTable(controller.currents(), controller.entryVolts(), decimalSeparator);
    case Phase::RunShown:
        return runTable(controller.run(), decimalSeparator);
    case Phase::Fresh:
    case Phase::Preparing:
        break;
    }
    return std::nullopt;
}

} // namespace tamrel
