// SPDX-License-Identifier: GPL-3.0-or-later
// The one description of the windows against the words the user must read and hear (texts.h) and
// the keyboard order of the forms: both editions make their controls from it, so what it says is
// what each edition shows.

#include "windows.h"

#include "texts.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace tamrel;
namespace texts = tamrel::testing::texts;

namespace {

std::vector<std::string> namesOf(const std::vector<const ControlDescription*>& controls)
{
    std::vector<std::string> names;
    for (const ControlDescription* control : controls)
        names.emplace_back(control->name);
    return names;
}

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

} // namespace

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
        EXPECT_EQ(accessibleNameOf(control), e.name);
        EXPECT_EQ(control.accessibleDescription, e.description);
    }
    // No control of either window goes without its expected words.
    EXPECT_EQ(described, expected);
}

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
        std::set<std::string_view> names;
        std::set<int> tabs;
        for (const ControlDescription& control : window->controls) {
            SCOPED_TRACE(std::string(control.name));
            EXPECT_TRUE(names.insert(control.name).second);
            if (control.tab >= 0) {
                EXPECT_TRUE(tabs.insert(control.tab).second) << "tab place " << control.tab;
            }
            EXPECT_GE(control.rect.left, 0);
            EXPECT_GE(control.rect.top, 0);
            EXPECT_GT(control.rect.width, 0);
            EXPECT_GT(control.rect.height, 0);
            EXPECT_LE(control.rect.left + control.rect.width, window->width);
            EXPECT_LE(control.rect.top + control.rect.height, window->height);
        }
    }
}

TEST(WindowDescription, TheAcceleratorIsTheLetterAfterTheMark)
{
    struct Case {
        std::string_view caption;
        char accelerator;
        std::string_view name;
    };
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
        const ControlDescription control{.name = "x", .kind = ControlKind::Button, .caption = c.caption,
                                         .rect = {0, 0, 1, 1}};
        EXPECT_EQ(accessibleNameOf(control), c.name);
    }
    EXPECT_EQ(accelerator(controlOf(kSimWindow, "cmdStart").caption), 'W');
    EXPECT_EQ(accelerator(controlOf(kSimWindow, "cmdDruck").caption), 'D');
    EXPECT_EQ(accelerator(controlOf(kSimWindow, "cmdEnde").caption), 'H');
}
