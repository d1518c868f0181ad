// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim_window_controls.h"

#include "display_text.h"
#include "speed_scroll_bar.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

namespace tamrel {

// Turns calls that name a Control into calls on five widgets, which it holds by reference and does
// not own, so they must outlive it. Texts pass through setText and its conversion, visibility and
// enabling through widget(), while the speed calls go straight to the scroll bar. A new Control
// needs a case in both switches.
SimWindowControls::SimWindowControls(QPushButton& start, QPushButton& again, QLineEdit& readout,
                                     QTextEdit& modeText, SpeedScrollBar& speed)
    : m_start(start), m_again(again), m_readout(readout), m_modeText(modeText), m_speed(speed)
{
}

// The control, not the method, decides what is written, so either call works for buttons and boxes
// alike.
void SimWindowControls::setCaption(Control control, std::string_view caption) { setText(control, caption); }

void SimWindowControls::setText(Control control, std::string_view text)
{
    const QString display = toDisplayText(text);
    switch (control) {
    case Control::Start:
        m_start.setText(display);
        return;
    case Control::Again:
        m_again.setText(display);
        return;
    case Control::Readout:
        m_readout.setText(display);
        return;
    case Control::ModeText:
        m_modeText.setPlainText(display);
        return;
    case Control::Speed:
        // Leads to the assertion below; where assertions are compiled out, the call changes
        // nothing.
        break;
    }
    // The scroll bar shows no text: a caller that gives it one meant another control.
    Q_ASSERT_X(false, "SimWindowControls::setText", "this control has no text");
}

void SimWindowControls::setVisible(Control control, bool visible) { widget(control).setVisible(visible); }

void SimWindowControls::setEnabled(Control control, bool enabled) { widget(control).setEnabled(enabled); }

int SimWindowControls::speedValue() const { return m_speed.value(); }

// The bar clamps to its range: with 10 to 100, a value of 150 becomes 100.
void SimWindowControls::setSpeedValue(int value) { m_speed.setValue(value); }

bool SimWindowControls::speedHeld() const { return m_speed.held(); }

QWidget& SimWindowControls::widget(Control control) const
{
    switch (control) {
    case Control::Start:
        return m_start;
    case Control::Again:
        return m_again;
    case Control::Readout:
        return m_readout;
    case Control::ModeText:
        return m_modeText;
    // Returned after the switch, so that every path yields a widget.
    case Control::Speed:
        break;
    }
    return m_speed;
}

} // namespace tamrel
