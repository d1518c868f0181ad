// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where every control of the two windows stands and in which font, written once as the user must see
// it on a 96-dpi screen at a device ratio of 1: the menu's twips / 15, the simulation window's canvas
// units at 1.184375 px across and 1.4325 px down. The Qt windows' layout test compares the widgets
// against these, the description's test the one description of the windows, never the program's own
// numbers. Plain C++, for the GoogleTest and the Qt Test programs alike.

#include <string_view>

namespace tamrel::testing::layout {

struct Pixels {
    int left;
    int top;
    int width;
    int height;
    friend bool operator==(const Pixels&, const Pixels&) = default;
};

struct Place {
    std::string_view window;
    std::string_view control;
    Pixels pixels;
    double points;
    bool bold = false;
    bool italic = false;
};

inline constexpr Place kPlaces[] = {
    {"frmTamrel3", "LabelNummer", {48, 16, 257, 25}, 12.0},
    {"frmTamrel3", "LabelTitel", {36, 60, 417, 65}, 18.0, false, true},
    {"frmTamrel3", "cmda", {16, 144, 457, 33}, 12.0},
    {"frmTamrel3", "cmdb", {16, 188, 457, 33}, 12.0},
    {"frmTamrel3", "lblTxt", {56, 240, 201, 25}, 9.75},
    {"frmTamrel3", "CommandEnde", {288, 236, 185, 33}, 12.0},
    {"frmTamrel2", "canvas", {0, 0, 758, 573}, 9.75},
    {"frmTamrel2", "cmdStart", {456, 496, 121, 49}, 13.5, true},
    {"frmTamrel2", "cmdzuruck", {456, 544, 121, 25}, 9.75},
    {"frmTamrel2", "cmdNeu", {353, 496, 97, 70}, 9.75},
    {"frmTamrel2", "cmdtext", {288, 496, 57, 49}, 9.75},
    {"frmTamrel2", "cmdDruck", {216, 496, 65, 49}, 9.75},
    {"frmTamrel2", "cmdEnde", {272, 429, 89, 49}, 9.75},
    {"frmTamrel2", "hsbSpeed", {584, 528, 145, 33}, 9.75},
    {"frmTamrel2", "lblSchnell", {585, 496, 145, 33}, 8.25},
    {"frmTamrel2", "txtIA", {417, 456, 232, 25}, 12.0, true},
    {"frmTamrel2", "txtFR", {60, 489, 113, 73}, 9.75},
    {"frmTamrel2", "Picture1", {203, 488, 532, 81}, 9.75},
};

// The windows' own font: the controls' without one of their own, and the dialogs'.
inline constexpr double kWindowPoints = 9.75;

// The client areas, which neither window lets the user resize.
inline constexpr Pixels kMenuClient{0, 0, 500, 289};
inline constexpr Pixels kSimClient{0, 0, 758, 573};

} // namespace tamrel::testing::layout
