// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The controls that the Start handler and the sweep reach, on the simulation window's widgets.

#include "sim_controls.h"

// Declares the adapter that lets code written against SimControls work on Qt widgets without
// naming them; forward declarations are enough here because the class holds only references.
class QLineEdit;
class QPushButton;
class QTextEdit;
class QWidget;

namespace tamrel {

class SpeedScrollBar;

class SimWindowControls final : public SimControls {
public:
    SimWindowControls(QPushButton& start, QPushButton& again, QLineEdit& readout, QTextEdit& modeText,
                      SpeedScrollBar& speed);

    void setCaption(Control control, std::string_view caption) override;
    void setText(Control control, std::string_view text) override;
    void setVisible(Control control, bool visible) override;
    void setEnabled(Control control, bool enabled) override;
    int speedValue() const override;
    void setSpeedValue(int value) override;
    bool speedHeld() const override;

private:
    QWidget& widget(Control control) const;

    // Bound once in the constructor and never null, which also means that an object of this class
    // cannot be assigned to.
    QPushButton& m_start;
    QPushButton& m_again;
    QLineEdit& m_readout;
    QTextEdit& m_modeText;
    SpeedScrollBar& m_speed;
};

} // namespace tamrel
