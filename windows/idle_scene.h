// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the simulation window shows before its first run: the idle scene drawn on load, and the help
// text behind the "Text" button. Plain C++ that draws only through the canvas interface, so the
// scene and the text are tested without a window.

#include "platform_services.h"

#include <array>
#include <string>

namespace tamrel {

// One text of the scene, printed with its top left corner at (x, y) in canvas units.
struct SceneText {
    double x;
    double y;
    const char* text;
};

// At (160, 5) in 14 pt; everything after it is 12 pt.
inline constexpr SceneText kIdleSceneTitle{160, 5, "  T A M R E L - Q U I S B O - E X P E R I M E N T"};

// Under the title, printed before the tube is drawn.
inline constexpr std::array kIdleSceneExplanations{
    SceneText{10, 30, "Elektronen werden von der Katode (-) zum Netz N+ beschleunigt."},
    SceneText{10, 50, "Ab der Energie 4,9 eV regen sie unterwegs Hg-Atome durch Stoß umso eher an, "},
    SceneText{10, 70,
              "je höher die Temperatur, je dichter der Hg-Dampf, also je größer die Stoßerwartung SE ist."},
};

// The labels of the tube and the explanations below it, printed after the electrodes and the grid.
inline constexpr std::array kIdleSceneLabels{
    SceneText{10, 100, "Katode (-)"},
    SceneText{150, 120, "ruhende Hg - Atome"},
    SceneText{515, 80, "Netz N+"},
    SceneText{575, 65, "Auffänger"},
    SceneText{610, 80, "A(-)"},
    SceneText{5, 150,
              "<---------------- Beschleunigungsspannung Ub zwischen Katode (-) und Netz(+) "
              "----------------->"},
    SceneText{550, 150, "<---------------->"},
    SceneText{550, 160, "Gegen-"},
    SceneText{550, 175, "spannung Ug"},
    SceneText{550, 190, "zwischen"},
    SceneText{550, 205, "N+ und A-"},
    SceneText{10, 180, "Bei unelastischen Stößen verlieren die Elektronen 4,9 eV Energie."},
    SceneText{10, 200, "Dann können sie nach dem Netz die Gegenspannung Ug zum Auffänger A(-)"},
    SceneText{10, 220, "oft nicht mehr überwinden und werden zum Netz N(+) zurückgezogen."},
    SceneText{10, 240, "Andernfalls fliegen sie zum  Auffänger A(-) und erzeugen so den"},
    SceneText{10, 260, "Auffängerstrom Ia, der im Versuch gemessen wird."},
};

// Draws the idle scene: title, explanations, cathode, collector, grid, labels, and 601 resting atoms
// placed by the generator from its current state (it is not seeded here). The fore colour is black;
// the font size is 12 afterwards.
void drawIdleScene(Canvas& canvas, RandomSource& random);

inline constexpr const char* kHelpTitle = "Hinweise zum Bild (weiter an Start-Taste)";

// The help text's paragraphs; the message box shows them separated by an empty line (CR CR).
inline constexpr std::array kHelpPieces{
    "Sie geben ein: a) Beschleunigungsspannung Ub Katode - Gitter   ",
    "b) Gegenspannung Ug zwischen Gitter und Auffänger für die Strommessung Ia. ",
    "c) Wert für die Stoßwahrscheinlichkeit SE. Diese steigt mit dem Dampfdruck ",
    "    in der Röhre, also der Temperatur. Im Vakuum wäre sie null.",
    "Sie sehen den Lauf des Elekrons. Da die Punktabstände in gleichen Zeiten ",
    "ausgegeben werden, nehmen sie mit der Geschwindigkeit zu.  ",
    "Kleine Abweichungen von der geraden Bahn rühren von e l a s t i s c h e n  Stößen,",
    "die ohne Energie-Verlust stattfinden. ",
    "Die wichtigen  u n e l a s t i s c h e n  Stöße sind durch rote Kreise markiert.",
    "Dabei verliert das Elektron 4,9 eV Energie, wird abgelenkt und langsamer.",
    "Die Elektronen, die trotzdem den Auffänger erreichen, erzeugen den Auffängerstrom  Ia.",
    "Er wird nach jedem Lauf unten ausgegeben.",
};

// The text of the help message box: the pieces joined by CR CR.
std::string helpText();

} // namespace tamrel
