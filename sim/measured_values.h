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

namespace tamrel {

// What the curve shows: one row per entry it draws that a run has stored, left to right, "Ub in V"
// (of the run) and "Ia". After a second sweep in the same window that is the new sweep's runs and
// the earlier sweep's entries it did not overwrite, as on the curve.
std::string sweepTable(const CurrentArray& currents, const EntryVolts& volts, std::string_view decimalSeparator);

// One mode-a run: Ub, Ug, SE and the count Ia.
std::string runTable(const RunRecord& run, std::string_view decimalSeparator);

// The table for what the handler shows now: the sweep after its curve, the run after its count.
// Nothing at any other moment, in particular while a click is being handled, when the run record
// and the current array are only partly written.
std::optional<std::string> measuredValues(const StartController& controller, std::string_view decimalSeparator);

} // namespace tamrel
