// SPDX-License-Identifier: GPL-3.0-or-later
#include "menu_window.h"

#include "backdrop_window.h"
#include "control_factory.h"
#include "pacing.h"
#include "qt_fonts.h"
#include "qt_windows.h"
#include "x11_window_hints.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>

namespace tamrel {

MenuWindow::MenuWindow(MenuState& state, BackdropWindow& backdrop, std::function<double()> calibrate)
    : QWidget(&backdrop, kTitleOnlyWindow)
    , m_state(state)
    , m_backdrop(backdrop)
    , m_calibrate(std::move(calibrate))
{
    setObjectName(toQString(kMenuWindow.name));
    keepTitleOnlyFrame(*this);
    setWindowTitle(toQString(kMenuWindow.title));
    // Both windows bear the same title; a listener is told which one has come up.
    setAccessibleName(toQString(kMenuWindow.accessibleName));
    setFont(programFont(kMenuWindow.fontPoints));
    setFixedSize(pixelsOf(kMenuWindow, {0, 0, kMenuWindow.width, kMenuWindow.height}).size());

    const ControlsByName controls = makeControls(*this, kMenuWindow);
    m_cmda = made<QPushButton>(controls, "cmda");
    m_cmdb = made<QPushButton>(controls, "cmdb");
    m_commandEnde = made<QPushButton>(controls, "CommandEnde");

    connect(m_cmda, &QPushButton::clicked, this, [this] { choose(0); });
    connect(m_cmdb, &QPushButton::clicked, this, [this] { choose(1); });
    connect(m_commandEnde, &QPushButton::clicked, this, &MenuWindow::endRequested);
}

void MenuWindow::load()
{
    centreOnScreen(*this);
    if (!m_frameCentring && frameGeometry().size() == size())
        m_frameCentring = new CentreWhenFramed(*this);
    calibrateIfNeeded(m_state, m_calibrate);
    m_backdrop.load();
    show();
    m_backdrop.coverBeneath(*this);
    activateWindow();
    m_commandEnde->setFocus();
    emit loaded();
}

void MenuWindow::unload()
{
    hide();
}

void MenuWindow::choose(int mode)
{
    unload();
    chooseMode(m_state, mode);
    emit modeChosen();
}

void MenuWindow::keyPressEvent(QKeyEvent* event)
{
    // The menu has no default button: Enter presses the focused one, as in the simulation window.
    if (!pressButtonForEnter(*event, *this, nullptr))
        QWidget::keyPressEvent(event);
}

void MenuWindow::closeEvent(QCloseEvent* event)
{
    // Without a close box the window manager's close is the only other way out; it ends the program
    // rather than leaving it running behind an empty backdrop.
    event->accept();
    emit endRequested();
}

} // namespace tamrel
