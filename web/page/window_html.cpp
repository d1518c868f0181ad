// SPDX-License-Identifier: GPL-3.0-or-later
// The page's windows made from the one description of them (windows.h), at build time: run under
// node, it writes a JSON file with the HTML of each window's controls, its names and the controls'
// styles, which assemble.py puts into the page's frame, and the controls as the page must show them
// (places in pixels, tab order, names), which the browser test holds the page against.
//
//     node window_html.js OUT.json

#include "unit_mapping.h"
#include "windows.h"

#include <cmath>
#include <cstdio>
#include <string>

using namespace tamrel;

namespace {

std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

// Text and attribute values in HTML.
std::string html(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// CR LF and CR end a line.
std::string lines(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string json(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    return out + '"';
}

std::string rgb(Colour c)
{
    return "rgb(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

bool takesFocus(ControlKind kind)
{
    return kind != ControlKind::Label && kind != ControlKind::Panel && kind != ControlKind::Picture;
}

struct PixelRect {
    int left;
    int top;
    int width;
    int height;
};

// The same mapping as the desktop's widgets and the page's own layout at start.
PixelRect pixels(const WindowDescription& window, const UnitRect& r)
{
    if (window.units == LayoutUnits::Twips)
        return {UnitMapping::twipsToPixels(r.left), UnitMapping::twipsToPixels(r.top),
                UnitMapping::twipsToPixels(r.width), UnitMapping::twipsToPixels(r.height)};
    const UnitMapping logical;
    return {logical.pixelsX(r.left), logical.pixelsY(r.top), logical.pixelsX(r.width), logical.pixelsY(r.height)};
}

std::string_view pictureName(const WindowDescription& window)
{
    for (const ControlDescription& control : window.controls)
        if (control.kind == ControlKind::Picture)
            return control.name;
    return {};
}

// The attributes every kind of control takes: its id, its tab place, its names, its place (which the
// page's layout turns into pixels at start) and whether it is hidden.
std::string commonAttributes(const WindowDescription& window, const ControlDescription& c)
{
    std::string out = " id=\"" + html(c.name) + '"';
    if (c.tab >= 0 && takesFocus(c.kind))
        out += " tabindex=\"" + std::to_string(c.tab + 1) + '"';
    if (!c.accessibleName.empty())
        out += " aria-label=\"" + html(c.accessibleName) + '"';
    if (!c.accessibleDescription.empty())
        out += " aria-description=\"" + html(c.accessibleDescription) + '"';
    // The picture in words, and the values behind the count, which the page writes while it runs.
    if (c.describedWhileRunning)
        out += c.kind == ControlKind::Picture ? " aria-describedby=\"picture-text\""
                                              : " aria-describedby=\"shown-values\"";
    if (c.hidden)
        out += " hidden";
    // The picture covers the whole client area by the page's style.
    if (c.kind != ControlKind::Picture) {
        const UnitRect& r = c.rect;
        out += std::string(window.units == LayoutUnits::Twips ? " data-twips=\"" : " data-units=\"") +
               number(r.left) + ',' + number(r.top) + ',' + number(r.width) + ',' + number(r.height) + '"';
    }
    return out;
}

std::string controlHtml(const WindowDescription& window, const ControlDescription& c)
{
    const std::string attributes = commonAttributes(window, c);
    switch (c.kind) {
    case ControlKind::Label:
        return "<div" + attributes + " class=\"label\">" + html(c.caption) + "</div>";
    case ControlKind::Button:
    case ControlKind::ColouredButton:
    case ControlKind::WrappingButton: {
        std::string classes;
        if (c.isDefault)
            classes += "default";
        if (c.kind == ControlKind::WrappingButton)
            classes += classes.empty() ? "wrapping" : " wrapping";
        std::string out = "<button type=\"button\"" + attributes;
        if (!classes.empty())
            out += " class=\"" + classes + '"';
        // A caption with an accelerator is set by the page's script, which underlines the letter.
        if (accelerator(c.caption))
            return out + " data-caption=\"" + html(c.caption) + "\"></button>";
        return out + '>' + html(c.caption) + "</button>";
    }
    case ControlKind::ScrollBar:
        // A slider, not a scroll bar: a screen reader hands a slider its keys (the arrows, Space for
        // the Kurz-Halt) instead of reading on with them.
        return "<div" + attributes + " role=\"slider\" aria-orientation=\"horizontal\" aria-valuemin=\"" +
               std::to_string(kSpeedMinimum) + "\" aria-valuemax=\"" + std::to_string(kSpeedMaximum) +
               "\" aria-valuenow=\"" + std::to_string(kSpeedStart) + "\" aria-controls=\"" +
               html(pictureName(window)) +
               "\"><div class=\"arrow left\"></div><div class=\"thumb\"></div><div class=\"arrow right\"></div></div>";
    case ControlKind::TextBox:
        return "<input type=\"text\"" + attributes + " readonly value=\"" + html(lines(c.caption)) + "\">";
    case ControlKind::MultiLineTextBox: {
        // The parser drops one line break right after the tag.
        const std::string text = lines(c.caption);
        return "<textarea" + attributes + " spellcheck=\"false\">" + (text.starts_with('\n') ? "\n" : "") +
               html(text) + "</textarea>";
    }
    case ControlKind::Panel:
        return "<div" + attributes + "></div>";
    case ControlKind::Picture:
        return "<canvas" + attributes + " role=\"img\"></canvas>";
    }
    return {};
}

// What the description says of a control's look, as the page's style: its font, alignment, colours
// and frame. The rest of the look is the page's own (page.css).
std::string controlStyle(const ControlDescription& c)
{
    std::string rules;
    if (c.fontPoints > 0)
        rules += " font-size: " + std::to_string(UnitMapping::pointsToPixels(c.fontPoints)) + "px;";
    if (c.bold)
        rules += " font-weight: bold;";
    if (c.italic)
        rules += " font-style: italic;";
    if (c.centred)
        rules += " text-align: center;";
    if (c.textColour)
        rules += " color: " + rgb(*c.textColour) + ';';
    if (c.backColour)
        rules += " background: " + rgb(*c.backColour) + ';';
    if (!c.framed)
        rules += " border: none;";
    return rules.empty() ? std::string() : '#' + std::string(c.name) + " {" + rules + " }\n";
}

std::string controlJson(const WindowDescription& window, const ControlDescription& c)
{
    const PixelRect p = pixels(window, c.rect);
    return "{\"name\": " + json(c.name) + ", \"pixels\": [" + std::to_string(p.left) + ", " + std::to_string(p.top) +
           ", " + std::to_string(p.width) + ", " + std::to_string(p.height) + "], \"tab\": " + std::to_string(c.tab) +
           ", \"takesFocus\": " + (takesFocus(c.kind) ? "true" : "false") +
           ", \"hidden\": " + (c.hidden ? "true" : "false") + ", \"caption\": " + json(c.caption) +
           ", \"accessibleName\": " + json(accessibleNameOf(c)) +
           ", \"accessibleDescription\": " + json(c.accessibleDescription) + '}';
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: window_html OUT.json\n");
        return 2;
    }
    std::string fragments;
    std::string windows;
    std::string css;
    for (const WindowDescription* window : kWindows) {
        const std::string name(window->name);
        std::string controls;
        std::string described;
        for (const ControlDescription& c : window->controls) {
            controls += "    " + controlHtml(*window, c) + '\n';
            css += controlStyle(c);
            described += std::string(described.empty() ? "" : ",\n      ") + controlJson(*window, c);
        }
        fragments += std::string(fragments.empty() ? "" : ",\n") + "    " + json(name + ".name") + ": " +
                     json(html(window->accessibleName)) + ",\n    " + json(name + ".title") + ": " +
                     json(html(window->title)) + ",\n    " + json(name + ".controls") +
                     ": " + json(controls);
        const PixelRect client = pixels(*window, {0, 0, window->width, window->height});
        windows += std::string(windows.empty() ? "" : ",\n") + "    " + json(name) + ": {\"accessibleName\": " +
                   json(window->accessibleName) + ", \"title\": " + json(window->title) + ", \"client\": [" +
                   std::to_string(client.width) + ", " + std::to_string(client.height) +
                   "], \"firstFocus\": " + json(window->firstFocus) + ",\n     \"controls\": [\n      " +
                   described + "]}";
    }
    const std::string out = "{\n  \"fragments\": {\n" + fragments + "\n  },\n  \"css\": " + json(css) +
                            ",\n  \"windows\": {\n" + windows + "\n  }\n}\n";

    std::FILE* file = std::fopen(argv[1], "w");
    bool written = file && std::fwrite(out.data(), 1, out.size(), file) == out.size();
    if (file && std::fclose(file) != 0)
        written = false;
    if (!written) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
