// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Start handler's port to the simulation window's controls: the window fills it with its widgets,
// tests with controls that remember their state. Plain C++, like the handler that uses it.

#include <string_view>

namespace tamrel {

// The controls of the simulation window that the Start handler and the sweep reach.
enum class Control {
    Start,    // cmdStart
    Again,    // cmdzuruck
    Readout,  // txtIA
    ModeText, // txtFR
    Speed,    // hsbSpeed
};

class SimControls {
public:
    virtual ~SimControls() = default;
    virtual void setCaption(Control control, std::string_view caption) = 0;
    virtual void setText(Control control, std::string_view text) = 0;
    virtual void setVisible(Control control, bool visible) = 0;
    virtual void setEnabled(Control control, bool enabled) = 0;
    virtual int speedValue() const = 0;
    virtual void setSpeedValue(int value) = 0;
    // True while the mouse button is held on the speed scroll bar (the "Kurz-Halt").
    virtual bool speedHeld() const = 0;
};

} // namespace tamrel
