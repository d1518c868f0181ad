// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// frmTamrel3: the menu window. It calibrates the animation's pace, shows the backdrop and offers the
// two modes and the end of the program. The object lives for the whole program; unloading it only
// hides it, so its MenuState stays for the simulation window to read.

#include "menu_state.h"

#include <QWidget>

#include <functional>

class QPushButton;

namespace tamrel {

class BackdropWindow;
class CentreWhenFramed;

class MenuWindow final : public QWidget {
    Q_OBJECT
public:
    // calibrate returns the seconds of 100,000 passes of the calibration loop.
    MenuWindow(MenuState& state, BackdropWindow& backdrop, std::function<double()> calibrate);

    // The load handler: centre, calibrate unless done since the last choice, show the backdrop and
    // then this window on top of it.
    void load();
    void unload();

    QPushButton* cmda() const { return m_cmda; }
    QPushButton* cmdb() const { return m_cmdb; }
    QPushButton* commandEnde() const { return m_commandEnde; }

signals:
    // The load handler has run and the menu is shown.
    void loaded();
    // Emitted after the menu has unloaded itself and recorded the mode in E9.
    void modeChosen();
    // CommandEnde, or the window manager closing the menu: the program ends.
    void endRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void choose(int mode);

    MenuState& m_state;
    BackdropWindow& m_backdrop;
    std::function<double()> m_calibrate;
    QPushButton* m_cmda;
    QPushButton* m_cmdb;
    QPushButton* m_commandEnde;
    CentreWhenFramed* m_frameCentring = nullptr;
};

} // namespace tamrel
