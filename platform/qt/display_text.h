// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The simulation's texts (UTF-8, CR for a line break) as Qt shows them.

#include <QString>

#include <string_view>

namespace tamrel {

// UTF-8 from the simulation to Qt; a CR (13), alone or followed by LF, becomes a line break.
QString toDisplayText(std::string_view text);

// A title bar shows one line: the control characters (the leading CRs of some titles) go.
QString titleBarText(std::string_view title);

} // namespace tamrel
