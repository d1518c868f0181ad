// SPDX-License-Identifier: GPL-3.0-or-later
// The one description of the windows against the words the user must read and hear (texts.h), the
// places and fonts the user must see (expected_layout.h), the look of each control and the keyboard
// order of the forms: both editions make their controls from it, so what it says is what each
// edition shows.

#include "windows.h"

#include "expected_layout.h"
#include "texts.h"
#include "unit_mapping.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

using namespace tamrel;
namespace texts = tamrel::testing::texts;
namespace layout = tamrel::testing::layout;

namespace {

// Turns the pointers that tabOrder returns into owned strings in the same sequence, so a whole
// order can be compared with a literal list in one expectation. Each pointer is dereferenced
// without a check, so none may be null.
std::vector<std::string> namesOf(const std::vector<const ControlDescription*>& controls)
{
    std::vector<std::string> names;
    for (const ControlDescription* control : controls)
        names.emplace_back(control->name);
    return names;
}

// One row of the words expected of a control. The caption is compared as written, with any & mark
// still in it, while the name is what accessibleNameOf must yield. The views own no text, so a row
// has to be built from strings that outlive the table.
struct Expected {
    const WindowDescription* window;
    std::string_view control;
    std::string_view caption;
    std::string_view name;
    std::string_view description;
};

const std::vector<Expected>& expectedControls()
{
    namespace m = texts::menu;
    namespace c = texts::controls;
    namespace n = texts::names;
    namespace d = texts::descriptions;
    // Built on the first call and kept for the rest of the run, which is why a reference can be
    // returned. An empty string is an expectation too: Picture1 must have no caption, no name and
    // no description. cmdNeu and cmdEnde share one description though their captions differ.
    static const std::vector<Expected> expected{
        {&kMenuWindow, "LabelNummer", m::kNumber, m::kNumber, ""},
        {&kMenuWindow, "LabelTitel", m::kTitle, m::kTitle, ""},
        {&kMenuWindow, "cmda", m::kModeA, m::kModeA, ""},
        {&kMenuWindow, "cmdb", m::kModeB, m::kModeB, ""},
        {&kMenuWindow, "lblTxt", m::kHint, m::kHint, ""},
        {&kMenuWindow, "CommandEnde", m::kEnd, m::kEnd, d::kMenuEnd},
        {&kSimWindow, "canvas", "", n::kPicture, ""},
        {&kSimWindow, "Picture1", "", "", ""},
        {&kSimWindow, "cmdStart", c::kStart, n::kStart, d::kStart},
        {&kSimWindow, "cmdzuruck", c::kAgain, n::kAgain, d::kAgain},
        {&kSimWindow, "cmdNeu", c::kLeave, n::kLeave, d::kLeave},
        {&kSimWindow, "cmdtext", c::kHelp, n::kHelp, d::kHelp},
        {&kSimWindow, "cmdDruck", c::kPrint, n::kPrint, d::kPrint},
        {&kSimWindow, "cmdEnde", c::kEnd, n::kEnd, d::kLeave},
        {&kSimWindow, "hsbSpeed", "", n::kSpeed, d::kSpeed},
        {&kSimWindow, "lblSchnell", c::kSpeedHint, n::kSpeedHint, ""},
        {&kSimWindow, "txtIA", c::kReadout, n::kReadout, ""},
        {&kSimWindow, "txtFR", c::kModeText, n::kModeText, ""},
    };
    return expected;
}

// Any name but the menu's yields the simulation window. A misspelt window name in the layout table
// is still caught, because the placement test records the name as the table spells it and compares
// it with the real ones.
const WindowDescription& windowNamed(std::string_view name)
{
    return name == kMenuWindow.name ? kMenuWindow : kSimWindow;
}

// Where a rectangle of the window's layout lands at a device ratio of 1, as the unit mapping places
// the controls of both editions.
layout::Pixels pixelsOf(const WindowDescription& window, const UnitRect& r)
{
    // The window's unit decides the conversion: twips go through static functions, other units
    // through a mapping object with separate horizontal and vertical conversions. Position and
    // size are converted each by itself, so a right edge in pixels is the sum of two converted
    // values, not a converted edge.
    if (window.units == LayoutUnits::Twips)
        return {UnitMapping::twipsToPixels(r.left), UnitMapping::twipsToPixels(r.top),
                UnitMapping::twipsToPixels(r.width), UnitMapping::twipsToPixels(r.height)};
    const UnitMapping atOne;
    return {atOne.pixelsX(r.left), atOne.pixelsY(r.top), atOne.pixelsX(r.width), atOne.pixelsY(r.height)};
}

} // namespace

namespace tamrel::testing::layout {
// Has to stand in the namespace of Pixels, where argument-dependent lookup finds it when
// GoogleTest prints a failed comparison. Left 10, top 20, width 97 and height 70 print as "10,20
// 97x70".
std::ostream& operator<<(std::ostream& out, const Pixels& p)
{
    return out << p.left << ',' << p.top << ' ' << p.width << 'x' << p.height;
}
} // namespace tamrel::testing::layout

// Every control at its place in its font (its own, or else its window's), each window's own font,
// and each window's client area, in the pixels the user sees.
TEST(WindowDescription, EveryControlStandsAtItsPlaceInItsFont)
{
    // The key is the pair of window and control, since a control's name has to be unique only
    // within its own window.
    std::set<std::pair<std::string_view, std::string_view>> described;
    for (const WindowDescription* window : kWindows)
        for (const ControlDescription& control : window->controls)
            described.insert({window->name, control.name});
    std::set<std::pair<std::string_view, std::string_view>> placed;
    for (const layout::Place& place : layout::kPlaces) {
        SCOPED_TRACE(std::string(place.control));
        placed.insert({place.window, place.control});
        const WindowDescription& window = windowNamed(place.window);
        const ControlDescription& control = controlOf(window, place.control);
        EXPECT_EQ(pixelsOf(window, control.rect), place.pixels);
        // A size of 0 or less means the control has no font size of its own and takes the
        // window's.
        EXPECT_EQ(control.fontPoints > 0 ? control.fontPoints : window.fontPoints, place.points);
        EXPECT_EQ(control.bold, place.bold);
        EXPECT_EQ(control.italic, place.italic);
    }
    // The loop above walks the expected places only, so a control without a place would pass it
    // unseen. Comparing the two sets reports that control.
    EXPECT_EQ(described, placed);
    EXPECT_EQ(kMenuWindow.fontPoints, layout::kWindowPoints);
    EXPECT_EQ(kSimWindow.fontPoints, layout::kWindowPoints);
    // The client area is passed as a rectangle at the origin, so it goes through the same
    // conversion as the controls do.
    EXPECT_EQ(pixelsOf(kMenuWindow, {0, 0, kMenuWindow.width, kMenuWindow.height}), layout::kMenuClient);
    EXPECT_EQ(pixelsOf(kSimWindow, {0, 0, kSimWindow.width, kSimWindow.height}), layout::kSimClient);
}

// What sets a control apart from a plain one: a centred text, a text box without a border, hidden
// when the window opens, pressed by Enter, its colours, a description written while the program runs.
// Every other control has none of these.
TEST(WindowDescription, EachControlLooksAsItShould)
{
    const Colour red{255, 0, 0};
    const Colour lightRed{255, 192, 192};
    const Colour lightYellow{255, 255, 192};
    const Colour white{255, 255, 255};
    // These tables are keyed by the control's name alone, so an entry holds for a control of that
    // name in either window. A control given a special look must be entered here, or the test
    // expects the plain one.
    const std::set<std::string_view> centred{"LabelTitel", "lblSchnell"};
    const std::set<std::string_view> unframed{"txtFR"};
    const std::set<std::string_view> hidden{"cmdEnde", "txtIA"};
    const std::set<std::string_view> pressedByEnter{"cmdStart"};
    const std::set<std::string_view> describedWhileRunning{"canvas", "txtIA"};
    const std::map<std::string_view, Colour> textColours{{"txtIA", red}, {"txtFR", red}};
    const std::map<std::string_view, Colour> backColours{
        {"cmda", lightRed}, {"cmdb", lightYellow}, {"Picture1", lightYellow}, {"txtFR", white}};
    for (const WindowDescription* window : kWindows) {
        for (const ControlDescription& control : window->controls) {
            SCOPED_TRACE(std::string(control.name));
            EXPECT_EQ(control.centred, centred.contains(control.name));
            // The set lists the exceptions, so framed must be true for every control outside it,
            // labels and buttons included.
            EXPECT_EQ(control.framed, !unframed.contains(control.name));
            EXPECT_EQ(control.hidden, hidden.contains(control.name));
            EXPECT_EQ(control.isDefault, pressedByEnter.contains(control.name));
            EXPECT_EQ(control.describedWhileRunning, describedWhileRunning.contains(control.name));
            const auto text = textColours.find(control.name);
            EXPECT_EQ(control.textColour.has_value(), text != textColours.end());
            // A failed EXPECT does not end the test, so the values are compared only when both
            // sides have one. Otherwise an empty optional or the map's end would be dereferenced.
            if (control.textColour && text != textColours.end()) {
                EXPECT_EQ(*control.textColour, text->second);
            }
            const auto back = backColours.find(control.name);
            EXPECT_EQ(control.backColour.has_value(), back != backColours.end());
            if (control.backColour && back != backColours.end()) {
                EXPECT_EQ(*control.backColour, back->second);
            }
        }
    }
    // The speed bar: fast at the left end (10), slow at the right (100), halfway when it opens.
    EXPECT_EQ(kSpeedMinimum, 10);
    EXPECT_EQ(kSpeedMaximum, 100);
    EXPECT_EQ(kSpeedStart, 50);
}

// Both windows carry the same title, so the title cannot tell them apart. The internal name does,
// and windowNamed and the set comparisons depend on it.
TEST(WindowDescription, WindowsBearTheTitleAndNamesOfTheirOwn)
{
    EXPECT_EQ(kMenuWindow.name, "frmTamrel3");
    EXPECT_EQ(kSimWindow.name, "frmTamrel2");
    EXPECT_EQ(kMenuWindow.title, texts::kWindowTitle);
    EXPECT_EQ(kSimWindow.title, texts::kWindowTitle);
    EXPECT_EQ(kMenuWindow.accessibleName, texts::names::kMenuWindow);
    EXPECT_EQ(kSimWindow.accessibleName, texts::names::kSimWindow);
}

TEST(WindowDescription, EveryControlHasItsCaptionNameAndDescription)
{
    std::set<std::pair<std::string_view, std::string_view>> described;
    for (const WindowDescription* window : kWindows)
        for (const ControlDescription& control : window->controls)
            described.insert({window->name, control.name});

    std::set<std::pair<std::string_view, std::string_view>> expected;
    for (const Expected& e : expectedControls()) {
        SCOPED_TRACE(std::string(e.control));
        expected.insert({e.window->name, e.control});
        const ControlDescription& control = controlOf(*e.window, e.control);
        EXPECT_EQ(control.caption, e.caption);
        // Asked through the function rather than read from a field, because a control without an
        // accessible name of its own gets one from its caption, with the mark taken out.
        EXPECT_EQ(accessibleNameOf(control), e.name);
        EXPECT_EQ(control.accessibleDescription, e.description);
    }
    // No control of either window goes without its expected words.
    EXPECT_EQ(described, expected);
}

// The lists are compared with their sequence, so two swapped controls fail. Controls hidden at
// opening, cmdEnde and txtIA, keep their place in the order, while canvas and the menu's three
// labels have none. The theme contrast test leans on the menu's order when it presses Tab on
// CommandEnde and expects the focus on cmda.
TEST(WindowDescription, TabOrderIsTheFormsOrder)
{
    EXPECT_EQ(namesOf(tabOrder(kMenuWindow)), (std::vector<std::string>{"CommandEnde", "cmda", "cmdb"}));
    EXPECT_EQ(namesOf(tabOrder(kSimWindow)),
              (std::vector<std::string>{"cmdStart", "cmdEnde", "hsbSpeed", "cmdDruck", "lblSchnell", "cmdtext",
                                        "cmdNeu", "Picture1", "txtFR", "txtIA", "cmdzuruck"}));
    // Each window opens with the focus on the first of its order.
    EXPECT_EQ(kMenuWindow.firstFocus, tabOrder(kMenuWindow).front()->name);
    EXPECT_EQ(kSimWindow.firstFocus, tabOrder(kSimWindow).front()->name);
}

TEST(WindowDescription, NamesAndTabPlacesAreUniqueAndEveryControlLiesInItsWindow)
{
    for (const WindowDescription* window : kWindows) {
        // Both sets start afresh for each window, so the two windows may use the same names and
        // tab places.
        std::set<std::string_view> names;
        std::set<int> tabs;
        for (const ControlDescription& control : window->controls) {
            SCOPED_TRACE(std::string(control.name));
            EXPECT_TRUE(names.insert(control.name).second);
            // A negative tab place means the control is outside the tab order, so several controls
            // may share that value.
            if (control.tab >= 0) {
                EXPECT_TRUE(tabs.insert(control.tab).second) << "tab place " << control.tab;
            }
            EXPECT_GE(control.rect.left, 0);
            EXPECT_GE(control.rect.top, 0);
            EXPECT_GT(control.rect.width, 0);
            EXPECT_GT(control.rect.height, 0);
            // Checked in the window's own layout units, before any conversion to pixels. Touching
            // the edge is allowed: in a window 100 wide, a control at left 20 may be 80 wide but
            // not 81.
            EXPECT_LE(control.rect.left + control.rect.width, window->width);
            EXPECT_LE(control.rect.top + control.rect.height, window->height);
        }
    }
}

TEST(WindowDescription, TheAcceleratorIsTheLetterAfterTheMark)
{
    // An accelerator of 0 means the caption marks no letter.
    struct Case {
        std::string_view caption;
        char accelerator;
        std::string_view name;
    };
    // The mark need not come first: after a leading space it still gives U, and the name keeps
    // every space. In "A&&&B" the first two signs make one literal & and the third marks B, which
    // leaves "A&B". A single & at the very end has no letter to mark, so it stays in the name.
    const Case cases[] = {
        {"&Weiter", 'W', "Weiter"},
        {" &Untermenü         Hauptmenü    Ende", 'U', " Untermenü         Hauptmenü    Ende"},
        {"Text", 0, "Text"},
        {"", 0, ""},
        // && shows one & and marks nothing.
        {"A&&B", 0, "A&B"},
        {"A&&&B", 'B', "A&B"},
        {"Ende&", 0, "Ende&"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.caption));
        EXPECT_EQ(accelerator(c.caption), c.accelerator);
        // No accessible name is set here, which forces accessibleNameOf to work from the caption.
        // The rest of the fields keep their defaults, and the designated ones must follow the
        // order of their declaration.
        const ControlDescription control{.name = "x", .kind = ControlKind::Button, .caption = c.caption,
                                         .rect = {0, 0, 1, 1}};
        EXPECT_EQ(accessibleNameOf(control), c.name);
    }
    // The same rule on real captions. The letter comes from the caption, not from the control's
    // name: cmdStart answers to W and cmdEnde to H.
    EXPECT_EQ(accelerator(controlOf(kSimWindow, "cmdStart").caption), 'W');
    EXPECT_EQ(accelerator(controlOf(kSimWindow, "cmdDruck").caption), 'D');
    EXPECT_EQ(accelerator(controlOf(kSimWindow, "cmdEnde").caption), 'H');
}
