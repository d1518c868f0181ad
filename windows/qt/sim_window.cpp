// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim_window.h"

#include "accessibility.h"
#include "control_factory.h"
#include "focus_ring.h"
#include "idle_scene.h"
#include "picture_export.h"
#include "picture_text.h"
#include "qt_canvas.h"
#include "qt_fonts.h"
#include "sim_window_controls.h"
#include "speed_scroll_bar.h"
#include "x11_window_hints.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTextEdit>

namespace tamrel {

SimWindow::SimWindow(const MenuState& menu, WindowServices services, QWidget* parent)
    : QWidget(parent, kTitleOnlyWindow)
    , m_menu(menu)
    , m_dialogs(services.dialogs, [this] { m_canvas->showNow(); })
    , m_services{m_dialogs, services.clock, services.random, std::move(services.print),
                 std::move(services.choosePictureFile)}
    , m_pump([this] { m_canvas->flush(); }, [this] { m_canvas->showNow(); })
{
    setObjectName(toQString(kSimWindow.name));
    keepTitleOnlyFrame(*this);
    setWindowTitle(toQString(kSimWindow.title));
    // Both windows bear the same title; a listener is told which one has come up.
    setAccessibleName(toQString(kSimWindow.accessibleName));
    setFont(programFont(kSimWindow.fontPoints));
    setFixedSize(pixelsOf(kSimWindow, {0, 0, kSimWindow.width, kSimWindow.height}).size());
    buildControls();

    m_controller = std::make_unique<StartController>(StartServices{
        *m_texts, m_pump, m_services.dialogs, *m_controls, m_services.random, m_services.clock, m_menu,
        m_flags, [this] { leaveToMenu(); },
        [this](const std::string& text) { m_announcement->announce(QString::fromStdString(text)); }});
    new PictureExport(*this, *m_canvas, *m_controller, m_services);
}

std::string SimWindow::ShowingDialogs::inputBox(std::string_view prompt, std::string_view title,
                                                std::string_view defaultAnswer, int leftTwips, int topTwips)
{
    m_beforeDialog();
    return m_dialogs.inputBox(prompt, title, defaultAnswer, leftTwips, topTwips);
}

void SimWindow::ShowingDialogs::messageBox(std::string_view text, std::string_view title)
{
    m_beforeDialog();
    m_dialogs.messageBox(text, title);
}

std::string SimWindow::shownValues() const
{
    // A reader may ask before the window is complete.
    if (!m_controller)
        return {};
    return shownValuesText(*m_controller, QLocale().decimalPoint().toStdString());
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
    const ControlDescription& picture = controlOf(kSimWindow, "canvas");
    m_canvas->setObjectName(toQString(picture.name));
    m_canvas->setGeometry(pixelsOf(kSimWindow, picture.rect));
    // The same separator as the canvas writes its numbers with.
    m_texts = std::make_unique<CanvasTexts>(*m_canvas, QLocale().decimalPoint().toStdString());
    exposePictureText(*m_canvas, *m_texts, [this] { return shownValues(); });

    const ControlsByName controls = makeControls(*this, kSimWindow);

    m_cmdStart = made<QPushButton>(controls, "cmdStart");
    m_hsbSpeed = made<SpeedScrollBar>(controls, "hsbSpeed");
    auto* cmdzuruck = made<QPushButton>(controls, "cmdzuruck");
    m_txtIA = made<QLineEdit>(controls, "txtIA");
    m_controls = std::make_unique<SimWindowControls>(*m_cmdStart, *cmdzuruck, *m_txtIA,
                                                     *made<QTextEdit>(controls, "txtFR"), *m_hsbSpeed);
    // Above every control, and never in the way of one.
    m_announcement = new Announcement(*this);

    connect(m_cmdStart, &QPushButton::clicked, this, &SimWindow::startClicked);
    connect(made<QPushButton>(controls, "cmdtext"), &QPushButton::clicked, this, &SimWindow::showHelp);
    connect(made<QPushButton>(controls, "cmdDruck"), &QPushButton::clicked, this, &SimWindow::printPicture);
    connect(cmdzuruck, &QPushButton::clicked, this, [this] { m_flags.HH = 1; });
    connect(made<QPushButton>(controls, "cmdNeu"), &QPushButton::clicked, this, &SimWindow::leaveToMenu);
    connect(made<QPushButton>(controls, "cmdEnde"), &QPushButton::clicked, this, &SimWindow::leaveToMenu);
}

void SimWindow::load()
{
    centreOnScreen(*this);
    new CentreWhenFramed(*this);
    drawIdleScene(*m_texts, m_services.random);
    m_canvas->flush();
    m_cmdStart->setEnabled(true);
    m_cmdStart->setFocus();
}

void SimWindow::startClicked()
{
    m_controller->onStartClick();
    // Still busy: this click came inside the handler's own pump and was dropped; the handler that
    // runs below it finishes the window's part when it returns.
    if (m_controller->busy())
        return;
    if (m_discardWhenIdle) {
        deleteLater();
        return;
    }
    // The read-out, which the tab key reaches, tells the values behind its count.
    m_txtIA->setAccessibleDescription(
        QString::fromStdString(shownValuesText(*m_controller, QLocale().decimalPoint().toStdString())));
    // The run or the curve has ended: its last points are not left waiting for a frame.
    m_canvas->showNow();
}

void SimWindow::showHelp()
{
    m_services.dialogs.messageBox(helpText(), kHelpTitle);
    m_controller->helpClosed();
}

void SimWindow::printPicture()
{
    // Through the texts, so the captured picture's texts stay with it.
    m_texts->captureBackground();
    const PrintResult result = [this] {
        const FocusRing::HiddenWhile noRing(*this);
        return m_services.print(*this);
    }();
    // Told as the notice comes up: its box takes the focus, and what it says is the news.
    if (const char* notice = printProblemText(result))
        m_announcement->announce(QString::fromUtf8(notice));
    reportPrintProblem(m_services.dialogs, result);
}

void SimWindow::leaveToMenu()
{
    if (leave())
        emit left();
}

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
    unload();
    discard();
    return true;
}

void SimWindow::unload()
{
    hide();
}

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

void SimWindow::keyPressEvent(QKeyEvent* event)
{
    if (!pressButtonForEnter(*event, *this, m_cmdStart))
        QWidget::keyPressEvent(event);
}


} // namespace tamrel
