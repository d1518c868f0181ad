// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim_window.h"

#include "idle_scene.h"
#include "picture_export.h"
#include "qt_canvas.h"
#include "qt_fonts.h"
#include "sim_control_table.h"
#include "sim_window_controls.h"
#include "speed_scroll_bar.h"
#include "x11_window_hints.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

namespace tamrel {

// The pump's lambda looks up m_canvas when it is called, not here, where the pointer is still
// null; so the pump must not run before buildControls() has made the canvas.
SimWindow::SimWindow(const MenuState& menu, WindowServices services, QWidget* parent)
    : QWidget(parent, kTitleOnlyWindow)
    , m_menu(menu)
    , m_services(std::move(services))
    , m_pump([this] { m_canvas->flush(); })
{
    setObjectName(QStringLiteral("frmTamrel2"));
    keepTitleOnlyFrame(*this);
    setWindowTitle(QStringLiteral("Tamrel-Quisbo-Experiment"));
    setFont(programFont(kWindowFontPoints));
    // The same two constants give the canvas its geometry in buildControls(), so the canvas
    // exactly fills the client area.
    setFixedSize(units::kCanvasPixelWidth, units::kCanvasPixelHeight);
    // Must come before the controller is made: the next statement dereferences m_canvas and
    // m_controls, which are null until this returns.
    buildControls();

    m_controller = std::make_unique<StartController>(StartServices{
        *m_canvas, m_pump, m_services.dialogs, *m_controls, m_services.random, m_services.clock, m_menu,
        m_flags, [this] { leaveToMenu(); }});
    new PictureExport(*this, *m_canvas, *m_controller, m_services);
}

SimWindow::~SimWindow() = default;

SimControls& SimWindow::controls() const
{
    return *m_controls;
}

bool SimWindow::speedHeld() const
{
    return m_hsbSpeed->held();
}

void SimWindow::buildControls()
{
    // Made first, so every control lies above it.
    m_canvas = new QtCanvas(this);
    m_canvas->setObjectName(QStringLiteral("canvas"));
    m_canvas->setGeometry(0, 0, units::kCanvasPixelWidth, units::kCanvasPixelHeight);

    const ControlsByName controls = makeSimWindowControls(*this);

    m_cmdStart = made<QPushButton>(controls, "cmdStart");
    m_cmdStart->setDefault(true);
    m_hsbSpeed = made<SpeedScrollBar>(controls, "hsbSpeed");
    auto* cmdzuruck = made<QPushButton>(controls, "cmdzuruck");
    m_controls = std::make_unique<SimWindowControls>(*m_cmdStart, *cmdzuruck,
                                                     *made<QLineEdit>(controls, "txtIA"),
                                                     *made<QTextEdit>(controls, "txtFR"), *m_hsbSpeed);

    connect(m_cmdStart, &QPushButton::clicked, this, &SimWindow::startClicked);
    connect(made<QPushButton>(controls, "cmdtext"), &QPushButton::clicked, this, &SimWindow::showHelp);
    connect(made<QPushButton>(controls, "cmdDruck"), &QPushButton::clicked, this, &SimWindow::printPicture);
    // The click only sets a flag; nothing is drawn or stopped at this point.
    connect(cmdzuruck, &QPushButton::clicked, this, [this] { m_flags.HH = 1; });
    connect(made<QPushButton>(controls, "cmdNeu"), &QPushButton::clicked, this, &SimWindow::leaveToMenu);
    connect(made<QPushButton>(controls, "cmdEnde"), &QPushButton::clicked, this, &SimWindow::leaveToMenu);
}

void SimWindow::load()
{
    centreOnScreen(*this);
    new CentreWhenFramed(*this);
    drawIdleScene(*m_canvas, m_services.random);
    m_canvas->flush();
    m_cmdStart->setEnabled(true);
    // Comes after the enabling, because Qt gives no focus to a disabled widget.
    m_cmdStart->setFocus();
}

void SimWindow::startClicked()
{
    m_controller->onStartClick();
    // Still busy: this click came inside the handler's own pump and was dropped; the handler that
    // runs below it finishes the window's part when it returns.
    if (m_controller->busy())
        return;
    // Reached when the window was left during the run: discard() found the controller busy and
    // only set the flag. The deletion is made up for here, and the hidden window is not flushed.
    if (m_discardWhenIdle) {
        deleteLater();
        return;
    }
    m_canvas->flush();
}

void SimWindow::showHelp()
{
    m_services.dialogs.messageBox(helpText(), kHelpTitle);
    m_controller->helpClosed();
}

void SimWindow::printPicture()
{
    m_canvas->captureBackground();
    reportPrintProblem(m_services.dialogs, m_services.print(*this));
}

void SimWindow::leaveToMenu()
{
    if (leave())
        emit left();
}

// Ignores the result of leave(), but m_leaving stays set, so a close event arriving later cannot
// emit left() and bring the menu back.
void SimWindow::unloadForEnd()
{
    leave();
}

bool SimWindow::leave()
{
    // Unloading runs the unload handler, which leaves too: only the first way in takes effect.
    if (m_leaving)
        return false;
    m_leaving = true;
    m_flags.HALT = -1;
    // Hides the window at once, even where discard() has to put off the deletion until the run
    // ends.
    unload();
    discard();
    return true;
}

void SimWindow::unload()
{
    hide();
}

// Deleting the window destroys m_controller with it, which must not happen while its handler is
// still on the stack; startClicked() then does the deletion.
void SimWindow::discard()
{
    if (m_controller->busy())
        m_discardWhenIdle = true;
    else
        deleteLater();
}

void SimWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    leaveToMenu();
}

// Qt handles default buttons only in a QDialog, and this is a plain QWidget, so Enter is passed on
// by hand.
void SimWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Enter presses the focused button, or else the default button.
    auto* focused = qobject_cast<QPushButton*>(focusWidget());
    // With the focus in a text field, or nowhere, the cast gives null and Start is chosen. A
    // focused button that is disabled is not replaced by Start: Enter then does nothing.
    QPushButton* target = focused ? focused : m_cmdStart;
    if (target->isVisible() && target->isEnabled())
        target->click();
}


} // namespace tamrel
