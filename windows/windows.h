// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's two windows as data: every control of the menu and of the simulation window with
// its kind, caption, place, font, colours, tab place, accelerator and the names a screen reader
// says, and each window's own names. Plain C++: the desktop makes its Qt widgets from it
// (windows/qt/control_factory.cpp), the browser edition its HTML controls (web/page/window_html.cpp),
// so the two editions show the same windows under the same names.

#include "platform_services.h"
#include "start_controller.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tamrel {

enum class ControlKind {
    Label,
    Button,
    // A button that shows its back colour whatever the style's own buttons look like.
    ColouredButton,
    // A tall button whose caption wraps within it.
    WrappingButton,
    ScrollBar,
    TextBox,
    MultiLineTextBox,
    Panel,
    // The canvas the run is drawn on.
    Picture,
};

// The menu was laid out in twips, the simulation window in canvas units (640 x 400 over its client
// area), so its controls line up with the drawing.
enum class LayoutUnits { Twips, CanvasUnits };

struct UnitRect {
    double left;
    double top;
    double width;
    double height;
};

struct ControlDescription {
    std::string_view name;
    ControlKind kind;
    // UTF-8; & marks the accelerator (Alt and the letter after it press the button); in multi-line
    // boxes CR LF ends a line.
    std::string_view caption;
    // In the window's layout units.
    UnitRect rect;
    // Points; 0 keeps the window's font.
    double fontPoints = 0;
    bool bold = false;
    bool italic = false;
    // Labels and multi-line boxes: the text centred across the control.
    bool centred = false;
    // Text boxes: false draws no border.
    bool framed = true;
    bool hidden = false;
    // Enter presses it wherever the focus is.
    bool isDefault = false;
    std::optional<Colour> textColour = {};
    std::optional<Colour> backColour = {};
    // Place in the keyboard's tab order; -1: the control is not in it. Controls that take no focus
    // (a panel) keep their place without being reached.
    int tab = -1;
    // What a screen reader says of it; empty: the caption without its accelerator mark.
    std::string_view accessibleName = {};
    std::string_view accessibleDescription = {};
    // Its description is written while the program runs: the picture in words, the values behind
    // the count.
    bool describedWhileRunning = false;
};

struct WindowDescription {
    std::string_view name;
    // The title bar; both windows bear the same.
    std::string_view title;
    // What a screen reader calls the window, so a listener knows which one has come up.
    std::string_view accessibleName;
    LayoutUnits units;
    // The client area's width and height in the layout units.
    double width;
    double height;
    // The font of every control without one of its own.
    double fontPoints;
    // The control that has the focus when the window opens.
    std::string_view firstFocus;
    // In the order they are made, which is their stacking order: the first lies beneath the others.
    std::span<const ControlDescription> controls;
};

// The read-out and the mode text are pure red, unlike the picture's 254.
inline constexpr Colour kTextRed{255, 0, 0};

// The speed scroll bar: left is fast, right is slow (the value multiplies the wait of every step).
inline constexpr int kSpeedMinimum = 10;
inline constexpr int kSpeedMaximum = 100;
inline constexpr int kSpeedStart = 50;

inline constexpr std::string_view kWindowTitle = "Tamrel-Quisbo-Experiment";

inline constexpr std::array kMenuControls{
    ControlDescription{.name = "LabelNummer", .kind = ControlKind::Label, .caption = "Quanten-Niveaus im Atom",
                       .rect = {720, 240, 3855, 375}, .fontPoints = 12},
    ControlDescription{.name = "LabelTitel", .kind = ControlKind::Label,
                       .caption = "10.   Tamrel-Quisbo-Experiment  Elektronenstoß  auf Hg-Atome ",
                       .rect = {540, 900, 6255, 975}, .fontPoints = 18, .italic = true, .centred = true},
    ControlDescription{.name = "cmda", .kind = ControlKind::ColouredButton,
                       .caption = "a) Elektronenlauf  für eine  Beschleunigungsspannung Ub     ",
                       .rect = {240, 2160, 6855, 495}, .fontPoints = 12, .backColour = Colour{255, 192, 192},
                       .tab = 1},
    ControlDescription{.name = "cmdb", .kind = ControlKind::ColouredButton,
                       .caption = " b)  Beschleunigungsspannung Ub von 1V ab in Stufen erhöht",
                       .rect = {240, 2820, 6855, 495}, .fontPoints = 12, .backColour = kLightYellow, .tab = 2},
    ControlDescription{.name = "lblTxt", .kind = ControlKind::Label, .caption = "Klicken Sie auf a) oder  b)",
                       .rect = {840, 3600, 3015, 375}, .fontPoints = 9.75},
    ControlDescription{.name = "CommandEnde", .kind = ControlKind::Button, .caption = "Hauptmenü ; Ende",
                       .rect = {4320, 3540, 2775, 495}, .fontPoints = 12, .tab = 0,
                       .accessibleDescription = "Beendet das Programm"},
};

inline constexpr WindowDescription kMenuWindow{
    .name = "frmTamrel3",
    .title = kWindowTitle,
    .accessibleName = "Menü – Tamrel-Quisbo-Experiment",
    .units = LayoutUnits::Twips,
    .width = 7500,
    .height = 4335,
    .fontPoints = 9.75,
    .firstFocus = "CommandEnde",
    .controls = kMenuControls,
};

inline constexpr std::array kSimControls{
    ControlDescription{.name = "canvas", .kind = ControlKind::Picture, .caption = "", .rect = {0, 0, 640, 400},
                       .accessibleName = "Bild des Versuchs", .describedWhileRunning = true},
    ControlDescription{.name = "Picture1", .kind = ControlKind::Panel, .caption = "",
                       .rect = {171.40, 340.66, 449.18, 56.54}, .backColour = kLightYellow, .tab = 7},
    ControlDescription{.name = "cmdStart", .kind = ControlKind::Button, .caption = kStartCaption,
                       .rect = {385.01, 346.25, 102.16, 34.21}, .fontPoints = 13.5, .bold = true,
                       .isDefault = true, .tab = 0,
                       .accessibleDescription = "Nächster Schritt: Werte eingeben, den Lauf starten, nach dem Lauf "
                                                "neue Werte eingeben"},
    ControlDescription{.name = "cmdzuruck", .kind = ControlKind::Button, .caption = "nochmal(+Weiter)",
                       .rect = {385.01, 379.76, 102.16, 17.45}, .tab = 10, .accessibleName = "nochmal",
                       .accessibleDescription = "Bricht den Lauf ab und fragt neue Werte; danach Weiter drücken"},
    ControlDescription{.name = "cmdNeu", .kind = ControlKind::WrappingButton,
                       .caption = " &Untermenü         Hauptmenü    Ende", .rect = {298.05, 346.25, 81.90, 48.87},
                       .tab = 6, .accessibleName = "Untermenü",
                       .accessibleDescription = "Zurück zum Hauptmenü, dort auch Ende des Programms"},
    ControlDescription{.name = "cmdtext", .kind = ControlKind::Button, .caption = "Text",
                       .rect = {243.17, 346.25, 48.13, 34.21}, .tab = 5, .accessibleName = "Text: Hinweise zum Bild",
                       .accessibleDescription = "Zeigt die Hinweise zum Bild"},
    ControlDescription{.name = "cmdDruck", .kind = ControlKind::Button, .caption = "&Drucker",
                       .rect = {182.37, 346.25, 54.88, 34.21}, .tab = 3,
                       .accessibleDescription = "Druckt das Fenster auf dem Standarddrucker"},
    ControlDescription{.name = "cmdEnde", .kind = ControlKind::WrappingButton,
                       .caption = " &Hauptmenü            Ende", .rect = {229.66, 299.48, 75.15, 34.21},
                       .hidden = true, .tab = 1, .accessibleName = "Hauptmenü",
                       .accessibleDescription = "Zurück zum Hauptmenü, dort auch Ende des Programms"},
    ControlDescription{.name = "hsbSpeed", .kind = ControlKind::ScrollBar, .caption = "",
                       .rect = {493.09, 368.59, 122.43, 23.04}, .tab = 2, .accessibleName = "Tempo",
                       .accessibleDescription = "Links schnell, rechts langsam. Leertaste oder Maustaste gedrückt "
                                                "halten: Kurz-Halt"},
    ControlDescription{.name = "lblSchnell", .kind = ControlKind::MultiLineTextBox,
                       .caption = "Kurz-Halt:    Klick unten  \r\nschnell              langsam\r\n",
                       .rect = {493.93, 346.25, 122.43, 23.04}, .fontPoints = 8.25, .centred = true, .tab = 4,
                       .accessibleName = "Hinweis zum Tempo-Regler"},
    ControlDescription{.name = "txtIA", .kind = ControlKind::TextBox, .caption = " ",
                       .rect = {352.08, 318.32, 195.88, 17.45}, .fontPoints = 12, .bold = true, .hidden = true,
                       .textColour = kTextRed, .tab = 9, .accessibleName = "Auffängerstrom Ia",
                       .describedWhileRunning = true},
    ControlDescription{.name = "txtFR", .kind = ControlKind::MultiLineTextBox, .caption = " \r\n",
                       .rect = {50.66, 341.36, 95.41, 50.96}, .framed = false, .textColour = kTextRed,
                       .backColour = kWhite, .tab = 8, .accessibleName = "Betriebsart"},
};

inline constexpr WindowDescription kSimWindow{
    .name = "frmTamrel2",
    .title = kWindowTitle,
    .accessibleName = "Versuch – Tamrel-Quisbo-Experiment",
    .units = LayoutUnits::CanvasUnits,
    .width = 640,
    .height = 400,
    .fontPoints = 9.75,
    .firstFocus = "cmdStart",
    .controls = kSimControls,
};

inline constexpr std::array<const WindowDescription*, 2> kWindows{&kMenuWindow, &kSimWindow};

// The letter after the caption's & (as written), or 0 when it has none. "&&" is no mark.
constexpr char accelerator(std::string_view caption)
{
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&')
            continue;
        if (caption[i + 1] != '&')
            return caption[i + 1];
        ++i;
    }
    return 0;
}

// The control of that name; the window must have it.
const ControlDescription& controlOf(const WindowDescription& window, std::string_view name);

// The controls in the keyboard's tab order (those not in it left out), hidden ones included.
std::vector<const ControlDescription*> tabOrder(const WindowDescription& window);

// What a screen reader calls the control: its own name, or else its caption without the accelerator
// mark (a reader says runs of blanks as one).
std::string accessibleNameOf(const ControlDescription& control);

} // namespace tamrel
