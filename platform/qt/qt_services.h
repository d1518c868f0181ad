// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The non-drawing services on Qt in one include: fonts, the simulation's texts for Qt, the event pump,
// the modal dialogs, the clock.

#include "display_text.h"
#include "qt_clock.h"
#include "qt_dialogs.h"
#include "qt_event_pump.h"
#include "qt_fonts.h"
