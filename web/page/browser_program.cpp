// SPDX-License-Identifier: GPL-3.0-or-later
// The browser edition's program: the way between the menu and the simulation window, and the
// handlers of the page's events. The windows themselves are the page's HTML; what happens in them
// is the same core as on the desktop (the Start handler, the idle scene, the calibration).
//
// Every page event goes through one queue. While nothing runs, the page hands each event over at
// once; while the Start handler runs, the events wait in the queue until one of its pumps takes them,
// exactly as the desktop's window events wait for its event pump.

#include "browser_services.h"
#include "idle_scene.h"
#include "measured_values.h"
#include "pacing.h"
#include "picture_text.h"
#include "random_source.h"
#include "run_scene.h"
#include "start_controller.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace tamrel {

namespace {

// Kept in step with TamrelPage.Event in page_events.js.
enum Event {
    StartClick = 0,
    AgainClick = 1,
    LeaveClick = 2,
    HelpClick = 3,
    PrintClick = 4,
    CopyValues = 5,
    CopyPicture = 6,
    SavePicture = 7,
    ChooseA = 8,
    ChooseB = 9,
    EndClick = 10,
    SpeedMoved = 11,
    Wake = 12,
    RatioChanged = 13,
    MenuLoad = 14,
};

EM_JS(void, page_flush, (), { TamrelPage.canvas.flush(); });
EM_JS(void, page_show_menu, (), { TamrelPage.windows.showMenu(); });
EM_JS(void, page_hide_menu, (), { TamrelPage.windows.hideMenu(); });
EM_JS(void, page_show_sim, (), { TamrelPage.windows.showSim(); });
EM_JS(void, page_reset_sim, (), { TamrelPage.windows.resetSim(); });
EM_JS(void, page_hide_sim, (), { TamrelPage.windows.hideSim(); });
EM_JS(void, page_show_closing, (), { TamrelPage.windows.showClosing(); });
EM_JS(void, page_print, (), { TamrelPage.windows.print(); });
EM_JS(void, page_copy, (const char* table), { TamrelPage.exports.copy(table ? UTF8ToString(table) : null); });
EM_JS(void, page_save_picture, (), { TamrelPage.exports.savePicture(); });
EM_JS(void, page_announce, (const char* text), { TamrelPage.a11y.announce(UTF8ToString(text)); });
EM_JS(void, page_picture_text, (const char* text), { TamrelPage.a11y.setPictureText(UTF8ToString(text)); });
EM_JS(void, page_shown_values, (const char* text), { TamrelPage.a11y.setShownValues(UTF8ToString(text)); });
EM_JS(char*, page_decimal_separator, (), {
    const text = TamrelPage.locale.decimalSeparator();
    const size = lengthBytesUTF8(text) + 1;
    const pointer = _malloc(size);
    stringToUTF8(text, pointer, size);
    return pointer;
});

// One visit to the simulation window: made at a mode choice, discarded when it is left.
struct SimInstance {
    WindowFlags flags;
    std::unique_ptr<StartController> controller;
    // The steps of a run drawn a frame at a time.
    std::unique_ptr<FramePacer> pacer;
    bool leaving = false;
};

class Program {
public:
    Program()
        : m_pump([this](int event, int value) { dispatch(event, value); })
    {
        char* separator = page_decimal_separator();
        m_separator = separator;
        std::free(separator);
        m_canvas.setDecimalSeparator(m_separator);
        m_texts = std::make_unique<CanvasTexts>(m_canvas, m_separator);
    }

    void dispatch(int event, int value);

private:
    void loadMenu();
    void choose(int mode);
    void startClicked();
    void leaveToMenu();
    void end();
    void showHelp();
    void copyValues(bool withTable);
    // The picture's text for a screen reader, as it stands now.
    void describePicture();

    MenuState m_menu;
    SeededRandom m_random;
    BrowserClock m_clock;
    BrowserDialogs m_dialogs;
    BrowserControls m_controls;
    BrowserCanvas m_canvas;
    BrowserPump m_pump;
    std::string m_separator;
    // The canvas as the Start handler draws on it: it remembers the texts for the picture's text.
    std::unique_ptr<CanvasTexts> m_texts;
    std::unique_ptr<SimInstance> m_sim;
    // Instances left while their Start handler still runs: freed once it has returned.
    std::vector<std::unique_ptr<SimInstance>> m_left;
    bool m_ended = false;
};

void Program::dispatch(int event, int value)
{
    if (m_ended)
        return;
    switch (event) {
    case MenuLoad:
        loadMenu();
        break;
    case ChooseA:
        choose(0);
        break;
    case ChooseB:
        choose(1);
        break;
    case EndClick:
        end();
        break;
    case StartClick:
        startClicked();
        break;
    case AgainClick:
        if (m_sim)
            m_sim->flags.HH = 1;
        break;
    case LeaveClick:
        leaveToMenu();
        break;
    case HelpClick:
        showHelp();
        break;
    case PrintClick:
        if (m_sim) {
            m_canvas.captureBackground();
            page_print();
        }
        break;
    case CopyValues:
        copyValues(true);
        break;
    case CopyPicture:
        copyValues(false);
        break;
    case SavePicture:
        if (m_sim)
            page_save_picture();
        break;
    case SpeedMoved:
        if (m_sim)
            m_controls.userMovedSpeed(value);
        break;
    case RatioChanged:
        m_canvas.matchDevicePixelRatio();
        break;
    case Wake:
        break;
    }
}

void Program::loadMenu()
{
    calibrateIfNeeded(m_menu, [this] { return measureCalibration(m_clock); });
    page_show_menu();
}

void Program::choose(int mode)
{
    page_hide_menu();
    chooseMode(m_menu, mode);

    m_sim = std::make_unique<SimInstance>();
    SimInstance* sim = m_sim.get();
    page_reset_sim();
    m_controls.setSpeedValue(50);
    m_canvas.reset();
    m_texts->clear();
    sim->controller = std::make_unique<StartController>(StartServices{
        *m_texts, m_pump, m_dialogs, m_controls, m_random, m_clock, m_menu, sim->flags, [this] { leaveToMenu(); },
        [](const std::string& text) { page_announce(text.c_str()); }});
    // A page shows its drawing only at its next frame, and each return to the browser costs more than
    // a step on a slow machine: the steps that fall due within a frame are drawn together.
    sim->pacer = std::make_unique<FramePacer>(m_clock, [] { BrowserPump::untilNextFrame(); });
    sim->controller->setStepWaiter(
        [this, sim](std::int64_t MDELAY) { sim->pacer->wait(waitSeconds(MDELAY, m_menu.DTT)); });
    drawIdleScene(*m_texts, m_random);
    describePicture();
    m_controls.setEnabled(Control::Start, true);
    page_show_sim();
}

void Program::startClicked()
{
    SimInstance* sim = m_sim.get();
    // A click that reaches the button while its own handler pumps is not a new click.
    if (!sim || sim->controller->busy())
        return;
    sim->controller->onStartClick();
    const auto left = std::find_if(m_left.begin(), m_left.end(), [sim](const auto& s) { return s.get() == sim; });
    if (left != m_left.end()) {
        m_left.erase(left);
        return;
    }
    if (sim == m_sim.get())
        describePicture();
}

void Program::leaveToMenu()
{
    if (!m_sim || m_sim->leaving)
        return;
    m_sim->leaving = true;
    m_sim->flags.HALT = -1;
    page_hide_sim();
    if (m_sim->controller->busy())
        m_left.push_back(std::move(m_sim));
    m_sim.reset();
    loadMenu();
}

void Program::end()
{
    if (m_sim) {
        m_sim->flags.HALT = -1;
        page_hide_sim();
        if (m_sim->controller->busy())
            m_left.push_back(std::move(m_sim));
        m_sim.reset();
    }
    page_hide_menu();
    m_ended = true;
    page_show_closing();
}

void Program::showHelp()
{
    if (!m_sim)
        return;
    SimInstance* sim = m_sim.get();
    m_dialogs.messageBox(helpText(), kHelpTitle);
    if (sim == m_sim.get())
        sim->controller->helpClosed();
}

void Program::copyValues(bool withTable)
{
    if (!m_sim)
        return;
    const auto table = withTable ? measuredValues(*m_sim->controller, m_separator) : std::nullopt;
    page_copy(table ? table->c_str() : nullptr);
}

void Program::describePicture()
{
    page_picture_text(pictureText(*m_texts, *m_sim->controller, m_separator).c_str());
    // The read-out tells the values behind its count, as on the desktop.
    page_shown_values(shownValuesText(*m_sim->controller, m_separator).c_str());
}

Program* g_program = nullptr;

} // namespace

} // namespace tamrel

extern "C" {

// The page's one way into the program: an event, handled at once (the page calls this only while
// nothing runs; during a run the pumps take the events from the queue).
EMSCRIPTEN_KEEPALIVE void tamrel_event(int event, int value)
{
    if (!tamrel::g_program)
        tamrel::g_program = new tamrel::Program();
    tamrel::g_program->dispatch(event, value);
}

// Draws the picture the desktop's render_run draws (drawSampleRun) on the page's canvas, so the two
// pictures can be laid side by side. Only tests call it; it leaves the window as it is otherwise.
EMSCRIPTEN_KEEPALIVE int tamrel_draw_comparison_run()
{
    tamrel::BrowserCanvas canvas;
    canvas.reset();
    canvas.setFontSize(12);
    canvas.clear();
    const int IA = tamrel::drawSampleRun(canvas);
    tamrel::page_flush();
    return IA;
}

// Where a control's rectangle in canvas units lands in logical pixels: the desktop's layout rule.
EMSCRIPTEN_KEEPALIVE int tamrel_pixels_x(double units) { return tamrel::UnitMapping().pixelsX(units); }
EMSCRIPTEN_KEEPALIVE int tamrel_pixels_y(double units) { return tamrel::UnitMapping().pixelsY(units); }
EMSCRIPTEN_KEEPALIVE int tamrel_twips_to_pixels(double twips) { return tamrel::UnitMapping::twipsToPixels(twips); }

} // extern "C"
