// SPDX-License-Identifier: GPL-3.0-or-later
#include "browser_services.h"

#include <emscripten.h>

#include <cstdint>
#include <cstdlib>

namespace tamrel {

namespace {

// The page's side of every call: TamrelPage, put together from the page_*.js files.

EM_JS(void, page_clear, (), { TamrelPage.canvas.clear(); });
// The page reads the program's list of points straight from its memory (HEAP32 as it is then: the
// memory may have grown and have a new view); the list's address is a multiple of four.
EM_JS(void, page_point_list, (std::int32_t* list), { TamrelPage.canvas.pointsFrom(() => HEAP32, list >> 2); });
EM_JS(void, page_take_points, (), { TamrelPage.canvas.takePoints(); });
EM_JS(void, page_line, (int x1, int y1, int x2, int y2, int span, int rgb),
      { TamrelPage.canvas.line(x1, y1, x2, y2, span, rgb); });
EM_JS(void, page_box, (int x1, int y1, int x2, int y2, int span, int rgb),
      { TamrelPage.canvas.box(x1, y1, x2, y2, span, rgb); });
// The circle's radius in canvas units and in device pixels.
EM_JS(void, page_circle, (int x, int y, double units, double ratio, double radius, int span, int rgb),
      { TamrelPage.canvas.circle(x, y, units, ratio, radius, span, rgb); });
// Returns the text's advance in logical pixels.
EM_JS(double, page_text, (const char* text, double x, double y, int pixelSize, int rgb),
      { return TamrelPage.canvas.text(UTF8ToString(text), x, y, pixelSize, rgb); });
EM_JS(double, page_line_spacing, (int pixelSize), { return TamrelPage.canvas.lineSpacing(pixelSize); });
EM_JS(void, page_capture, (), { TamrelPage.canvas.capture(); });
EM_JS(void, page_blank_background, (), { TamrelPage.canvas.blankBackground(); });
EM_JS(double, page_ratio, (), { return TamrelPage.canvas.ratio(); });
EM_JS(void, page_resize_canvas, (int width, int height, double ratio),
      { TamrelPage.canvas.resize(width, height, ratio); });

EM_ASYNC_JS(void, page_yield, (), { await TamrelPage.events.yieldToBrowser(); });
EM_ASYNC_JS(void, page_wait_for_event, (int longestMs), { await TamrelPage.events.waitForEvent(longestMs); });
EM_ASYNC_JS(void, page_sleep, (double ms), { await TamrelPage.events.sleep(ms); });
// The next queued event as event * 65536 + value + 32768, or -1 when none is queued.
EM_JS(int, page_take_event, (), { return TamrelPage.events.take(); });
// The same, or kTurnDue when the browser's turn is due first: a pump makes one call into the page
// when nothing waits, and a sweep pumps some 20,000 times.
EM_JS(int, page_turn_due_or_event, (), { return TamrelPage.events.turnDueOrTake(); });
constexpr int kTurnDue = -2;

EM_ASYNC_JS(char*, page_input_box, (const char* prompt, const char* title, const char* answer, int left, int top), {
    const text = await TamrelPage.dialogs.inputBox(UTF8ToString(prompt), UTF8ToString(title), UTF8ToString(answer),
                                                   left, top);
    const size = lengthBytesUTF8(text) + 1;
    const pointer = _malloc(size);
    stringToUTF8(text, pointer, size);
    return pointer;
});
EM_ASYNC_JS(void, page_message_box, (const char* text, const char* title),
            { await TamrelPage.dialogs.messageBox(UTF8ToString(text), UTF8ToString(title)); });

EM_JS(void, page_control_text, (int control, const char* text), { TamrelPage.controls.setText(control, UTF8ToString(text)); });
EM_JS(void, page_control_visible, (int control, int visible), { TamrelPage.controls.setVisible(control, visible != 0); });
EM_JS(void, page_control_enabled, (int control, int enabled), { TamrelPage.controls.setEnabled(control, enabled != 0); });
EM_JS(void, page_speed_value, (int value), { TamrelPage.controls.setSpeedValue(value); });
EM_JS(int, page_speed_held, (), { return TamrelPage.controls.speedHeld() ? 1 : 0; });

EM_JS(double, page_seconds_since_midnight, (), { return TamrelPage.clock.secondsSinceMidnight(); });
EM_JS(double, page_monotonic_seconds, (), { return TamrelPage.clock.monotonicSeconds(); });

int rgb(Colour c) { return (c.r << 16) | (c.g << 8) | c.b; }

// The points drawn and not yet taken by the page, each as x, y and span * 2^24 + RGB, after their
// count. A run draws thousands of points and a sweep 160,000: one call into the page for each would
// cost more than drawing them. The page takes the list before it draws anything else, before the
// browser paints and whenever it reads the picture, so the points keep their order among the other
// drawing; the program hands it over itself only when the list is full.
constexpr int kPointListLength = 4096;
struct PointList {
    std::int32_t count = 0;
    std::int32_t items[3 * kPointListLength];
};
PointList pointList;

void addPoint(int x, int y, int span, int rgb)
{
    if (pointList.count == kPointListLength)
        page_take_points();
    std::int32_t* item = pointList.items + 3 * pointList.count;
    item[0] = x;
    item[1] = y;
    item[2] = (span << 24) | rgb;
    ++pointList.count;
}

// The desktop's fonts are set in pixels: points at 96 dots per inch, to the nearest whole pixel.
int pixelSize(double points)
{
    const int pixels = static_cast<int>(points * 96.0 / 72.0 + 0.5);
    return pixels < 1 ? 1 : pixels;
}

// A bound on a held run's sleep, as on the desktop, so a lost mouse release cannot hold it for ever.
constexpr int kLongestWaitMs = 250;

} // namespace

BrowserCanvas::BrowserCanvas() : m_map(page_ratio())
{
    page_point_list(&pointList.count);
    page_resize_canvas(m_map.width(), m_map.height(), m_map.ratio());
}

void BrowserCanvas::reset()
{
    matchDevicePixelRatio();
    page_blank_background();
    page_clear();
    m_fore = kBlack;
    m_fontPoints = 9.75;
    m_x = 0.0;
    m_y = 0.0;
}

void BrowserCanvas::matchDevicePixelRatio()
{
    const double ratio = page_ratio();
    if (ratio == m_map.ratio())
        return;
    m_map = UnitMapping(ratio);
    page_resize_canvas(m_map.width(), m_map.height(), m_map.ratio());
}

void BrowserCanvas::clear()
{
    page_clear();
    m_x = 0.0;
    m_y = 0.0;
}

void BrowserCanvas::drawPoint(double x, double y, Colour colour)
{
    addPoint(m_map.deviceX(x), m_map.deviceY(y), m_map.span(), rgb(colour));
}

void BrowserCanvas::drawLine(double x1, double y1, double x2, double y2)
{
    page_line(m_map.deviceX(x1), m_map.deviceY(y1), m_map.deviceX(x2), m_map.deviceY(y2), m_map.span(), rgb(m_fore));
}

void BrowserCanvas::drawBox(double x1, double y1, double x2, double y2, Colour colour)
{
    // Outlined, as on the desktop.
    page_box(m_map.deviceX(x1), m_map.deviceY(y1), m_map.deviceX(x2), m_map.deviceY(y2), m_map.span(), rgb(colour));
}

void BrowserCanvas::drawCircle(double x, double y, double r, Colour colour)
{
    page_circle(m_map.deviceX(x), m_map.deviceY(y), r, m_map.ratio(), UnitMapping::exactX(r) * m_map.ratio(),
                m_map.span(), rgb(colour));
}

void BrowserCanvas::print(const std::vector<PrintItem>& items, LineEnd end)
{
    const std::string text = printedText(items, m_separator);
    const int pixels = pixelSize(m_fontPoints);
    double advance = 0.0;
    if (!text.empty())
        advance = page_text(text.c_str(), UnitMapping::exactX(m_x), UnitMapping::exactY(m_y), pixels, rgb(m_fore));
    if (end == LineEnd::NewLine) {
        m_x = 0.0;
        m_y += UnitMapping::toUnitsY(page_line_spacing(pixels));
    } else {
        m_x += UnitMapping::toUnitsX(advance);
    }
}

void BrowserCanvas::captureBackground() { page_capture(); }

void BrowserCanvas::useBlankBackground() { page_blank_background(); }

void BrowserPump::pump()
{
    int packed = page_turn_due_or_event();
    if (packed == kTurnDue) {
        page_yield();
        packed = page_take_event();
    }
    handleQueued(packed);
}

void BrowserPump::waitForEvents()
{
    page_wait_for_event(kLongestWaitMs);
    handleQueued(page_take_event());
}

void BrowserPump::untilNextFrame() { page_yield(); }

void BrowserPump::handleQueued(int packed)
{
    for (; packed >= 0; packed = page_take_event())
        m_dispatch(packed / 65536, packed % 65536 - 32768);
}

std::string BrowserDialogs::inputBox(std::string_view prompt, std::string_view title, std::string_view defaultAnswer,
                                     int leftTwips, int topTwips)
{
    const std::string p(prompt);
    const std::string t(title);
    const std::string a(defaultAnswer);
    char* answer = page_input_box(p.c_str(), t.c_str(), a.c_str(), UnitMapping::twipsToPixels(leftTwips),
                                  UnitMapping::twipsToPixels(topTwips));
    std::string result(answer);
    std::free(answer);
    return result;
}

void BrowserDialogs::messageBox(std::string_view text, std::string_view title)
{
    const std::string x(text);
    const std::string t(title);
    page_message_box(x.c_str(), t.c_str());
}

void BrowserControls::setCaption(Control control, std::string_view caption) { setText(control, caption); }

void BrowserControls::setText(Control control, std::string_view text)
{
    const std::string t(text);
    page_control_text(static_cast<int>(control), t.c_str());
}

void BrowserControls::setVisible(Control control, bool visible)
{
    page_control_visible(static_cast<int>(control), visible ? 1 : 0);
}

void BrowserControls::setEnabled(Control control, bool enabled)
{
    page_control_enabled(static_cast<int>(control), enabled ? 1 : 0);
}

void BrowserControls::setSpeedValue(int value)
{
    m_speed = value < 10 ? 10 : (value > 100 ? 100 : value);
    page_speed_value(m_speed);
}

bool BrowserControls::speedHeld() const { return page_speed_held() != 0; }

double BrowserClock::secondsSinceMidnight() { return page_seconds_since_midnight(); }

double BrowserClock::monotonicSeconds() { return page_monotonic_seconds(); }

void BrowserClock::pause(double seconds)
{
    if (seconds > 0.0)
        page_sleep(seconds * 1000.0);
}

} // namespace tamrel

extern "C" {

// A point on every device pixel of a rectangle, through the program's list of points, as a run draws
// them. Only tests call it.
EMSCRIPTEN_KEEPALIVE void tamrel_draw_points(int left, int top, int right, int bottom, int rgb)
{
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            tamrel::addPoint(x, y, 1, rgb);
}

} // extern "C"
