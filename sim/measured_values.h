// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The numbers behind the picture on show, as a table a spreadsheet pastes into columns: tab between
// the values, one line per row, a header line first, numbers with the user's decimal separator.

#include "electron_model.h"
#include "start_controller.h"
#include "voltage_sweep.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamrel {

// A number as the tables write it: shortest general form with at most 15 significant digits, the given
// decimal separator, a zero before it below 1 ("0,3"), no blanks.
std::string valueText(double value, std::string_view decimalSeparator);

// One run of a sweep: its Ub and the count it gave.
struct SweepRow {
    double UB;
    int IA;
};

// What the curve shows: the entries it draws that a run has stored, left to right, each with the Ub of
// that run. After a second sweep in the same window that is the new sweep's runs and the earlier
// sweep's entries it did not overwrite, as on the curve.
std::vector<SweepRow> curveRows(const CurrentArray& currents, const EntryVolts& volts);

// The curve's rows (curveRows), "Ub in V" and "Ia".
std::string sweepTable(const CurrentArray& currents, const EntryVolts& volts, std::string_view decimalSeparator);

// One mode-a run: Ub, Ug, SE and the count Ia.
std::string runTable(const RunRecord& run, std::string_view decimalSeparator);

// The table for what the handler shows now: the sweep after its curve, the run after its count.
// Nothing at any other moment, in particular while a click is being handled, when the run record
// and the current array are only partly written.
std::optional<std::string> measuredValues(const StartController& controller, std::string_view decimalSeparator);

} // namespace tamrel
