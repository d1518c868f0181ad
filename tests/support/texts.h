// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every German text of the program, written once as the user must read it: blanks, line breaks and
// accelerator marks included. The tests compare what the program draws, shows and prints against
// these, never against the program's own constants, so a typo in the program fails a test instead of
// passing as its own expectation. Plain C++, for the GoogleTest and the Qt Test programs alike.

#include <array>
#include <string>
#include <string_view>

namespace tamrel::testing::texts {

// A text printed on the canvas with its top left corner at (x, y), in canvas units.
struct Placed {
    double x;
    double y;
    std::string_view text;
};

// Both windows' title bar.
inline constexpr std::string_view kWindowTitle = "Tamrel-Quisbo-Experiment";

namespace menu {
inline constexpr std::string_view kNumber = "Quanten-Niveaus im Atom";
inline constexpr std::string_view kTitle = "10.   Tamrel-Quisbo-Experiment  Elektronenstoß  auf Hg-Atome ";
inline constexpr std::string_view kModeA = "a) Elektronenlauf  für eine  Beschleunigungsspannung Ub     ";
inline constexpr std::string_view kModeB = " b)  Beschleunigungsspannung Ub von 1V ab in Stufen erhöht";
inline constexpr std::string_view kHint = "Klicken Sie auf a) oder  b)";
inline constexpr std::string_view kEnd = "Hauptmenü ; Ende";
} // namespace menu

// The simulation window's controls as they open.
namespace controls {
inline constexpr std::string_view kStart = "&Weiter";
// From the first click on, until the help text puts the accelerator back.
inline constexpr std::string_view kStartRunning = "Weiter";
inline constexpr std::string_view kAgain = "nochmal(+Weiter)";
inline constexpr std::string_view kLeave = " &Untermenü         Hauptmenü    Ende";
inline constexpr std::string_view kHelp = "Text";
inline constexpr std::string_view kPrint = "&Drucker";
inline constexpr std::string_view kEnd = " &Hauptmenü            Ende";
inline constexpr std::string_view kSpeedHint = "Kurz-Halt:    Klick unten  \r\nschnell              langsam\r\n";
inline constexpr std::string_view kReadout = " ";
inline constexpr std::string_view kModeText = " \r\n";
} // namespace controls

// What a screen reader calls the windows and the controls, the same in both editions: a caption
// without its accelerator mark, or a name of its own where the caption alone would not say it.
namespace names {
inline constexpr std::string_view kMenuWindow = "Menü – Tamrel-Quisbo-Experiment";
inline constexpr std::string_view kSimWindow = "Versuch – Tamrel-Quisbo-Experiment";
inline constexpr std::string_view kPicture = "Bild des Versuchs";
inline constexpr std::string_view kStart = "Weiter";
inline constexpr std::string_view kAgain = "nochmal";
inline constexpr std::string_view kLeave = "Untermenü";
inline constexpr std::string_view kHelp = "Text: Hinweise zum Bild";
inline constexpr std::string_view kPrint = "Drucker";
inline constexpr std::string_view kEnd = "Hauptmenü";
inline constexpr std::string_view kSpeed = "Tempo";
inline constexpr std::string_view kSpeedHint = "Hinweis zum Tempo-Regler";
inline constexpr std::string_view kReadout = "Auffängerstrom Ia";
inline constexpr std::string_view kModeText = "Betriebsart";
} // namespace names

// What a screen reader says of a control besides its name.
namespace descriptions {
inline constexpr std::string_view kMenuEnd = "Beendet das Programm";
inline constexpr std::string_view kStart =
    "Nächster Schritt: Werte eingeben, den Lauf starten, nach dem Lauf neue Werte eingeben";
inline constexpr std::string_view kAgain = "Bricht den Lauf ab und fragt neue Werte; danach Weiter drücken";
inline constexpr std::string_view kLeave = "Zurück zum Hauptmenü, dort auch Ende des Programms";
inline constexpr std::string_view kHelp = "Zeigt die Hinweise zum Bild";
inline constexpr std::string_view kPrint = "Druckt das Fenster auf dem Standarddrucker";
inline constexpr std::string_view kSpeed =
    "Links schnell, rechts langsam. Leertaste oder Maustaste gedrückt halten: Kurz-Halt";
} // namespace descriptions

// What the window shows before its first run.
namespace idle {
inline constexpr Placed kTitle{160, 5, "  T A M R E L - Q U I S B O - E X P E R I M E N T"};
inline constexpr std::array kExplanations{
    Placed{10, 30, "Elektronen werden von der Katode (-) zum Netz N+ beschleunigt."},
    Placed{10, 50, "Ab der Energie 4,9 eV regen sie unterwegs Hg-Atome durch Stoß umso eher an, "},
    Placed{10, 70, "je höher die Temperatur, je dichter der Hg-Dampf, also je größer die Stoßerwartung SE ist."},
};
inline constexpr std::array kLabels{
    Placed{10, 100, "Katode (-)"},
    Placed{150, 120, "ruhende Hg - Atome"},
    Placed{515, 80, "Netz N+"},
    Placed{575, 65, "Auffänger"},
    Placed{610, 80, "A(-)"},
    Placed{5, 150,
           "<---------------- Beschleunigungsspannung Ub zwischen Katode (-) und Netz(+) ----------------->"},
    Placed{550, 150, "<---------------->"},
    Placed{550, 160, "Gegen-"},
    Placed{550, 175, "spannung Ug"},
    Placed{550, 190, "zwischen"},
    Placed{550, 205, "N+ und A-"},
    Placed{10, 180, "Bei unelastischen Stößen verlieren die Elektronen 4,9 eV Energie."},
    Placed{10, 200, "Dann können sie nach dem Netz die Gegenspannung Ug zum Auffänger A(-)"},
    Placed{10, 220, "oft nicht mehr überwinden und werden zum Netz N(+) zurückgezogen."},
    Placed{10, 240, "Andernfalls fliegen sie zum  Auffänger A(-) und erzeugen so den"},
    Placed{10, 260, "Auffängerstrom Ia, der im Versuch gemessen wird."},
};
} // namespace idle

// The message box behind "Text".
namespace help {
inline constexpr std::string_view kTitle = "Hinweise zum Bild (weiter an Start-Taste)";
// Written out whole, CR CR between the paragraphs, so that no joining rule of the program's is
// repeated here.
inline constexpr std::string_view kText =
    "Sie geben ein: a) Beschleunigungsspannung Ub Katode - Gitter   \r\r"
    "b) Gegenspannung Ug zwischen Gitter und Auffänger für die Strommessung Ia. \r\r"
    "c) Wert für die Stoßwahrscheinlichkeit SE. Diese steigt mit dem Dampfdruck \r\r"
    "    in der Röhre, also der Temperatur. Im Vakuum wäre sie null.\r\r"
    "Sie sehen den Lauf des Elekrons. Da die Punktabstände in gleichen Zeiten \r\r"
    "ausgegeben werden, nehmen sie mit der Geschwindigkeit zu.  \r\r"
    "Kleine Abweichungen von der geraden Bahn rühren von e l a s t i s c h e n  Stößen,\r\r"
    "die ohne Energie-Verlust stattfinden. \r\r"
    "Die wichtigen  u n e l a s t i s c h e n  Stöße sind durch rote Kreise markiert.\r\r"
    "Dabei verliert das Elektron 4,9 eV Energie, wird abgelenkt und langsamer.\r\r"
    "Die Elektronen, die trotzdem den Auffänger erreichen, erzeugen den Auffängerstrom  Ia.\r\r"
    "Er wird nach jedem Lauf unten ausgegeben.";
} // namespace help

// The tube's labels before each run and the intro's caption.
namespace run {
inline constexpr std::string_view kUbBefore = " Ub = ";
inline constexpr std::string_view kUbAfter = " V ";
inline constexpr std::string_view kUgBefore = "Ug=";
inline constexpr std::string_view kUgAfter = "V";
inline constexpr Placed kIntroCaption{150, 95, "fliegendes Elektron"};
} // namespace run

// The text box under the canvas after a run, and the mode line beside the buttons.
namespace readout {
inline constexpr std::string_view kCount = "Auffängerstrom Ia: ";
inline constexpr std::string_view kLastCount = "Letzter Auffängerstrom: ";
inline std::string count(int IA) { return std::string(kCount) + std::to_string(IA); }
inline std::string lastCount(int IA) { return std::string(kLastCount) + std::to_string(IA); }
inline constexpr std::string_view kModeA = "a) Eine Beschleunigungs-Spannung Ub wählbar";
inline constexpr std::string_view kModeB = "b) Spannung   Ub steigt    von 1 V auf 30 V   schrittweise";
} // namespace readout

// The parameter dialogs: prompt (CR breaks its lines), title, default answer; each opens at 4100,
// 6500 twips from the screen's top left corner.
namespace dialog {
struct Words {
    std::string_view prompt;
    std::string_view title;
    std::string_view defaultAnswer;
};
inline constexpr int kLeftTwips = 4100;
inline constexpr int kTopTwips = 6500;
inline constexpr Words kStep{"Stufen von Ub in V \r\rzwischen 1 .. <1> .. 4 V\r\rEmpfohlen 1 V",
                             "Stufen der Beschleunigungs-Spannung ", "1"};
inline constexpr Words kUB{"Beschleunigungs-Spannung Ub in V \r\rzwischen 1 .. <10.5> .. 30 V\r\rEmpfohlen 10.5 V",
                           "Beschleunigungs-Spannung Ub", "10.5"};
inline constexpr Words kUG{"Gegen-Spannung Ug in V \r\rzwischen 0 .. <2> .. 10 V\r\rEmpfohlen 2 V",
                           "\r\rGegen-Spannung Ug", "2"};
inline constexpr Words kSE{"Stoß-Erwartung SE, steigt mit Temperatur\r\rzwischen 0 .. <.3> .. 1\r\rEmpfohlen .3",
                           "\r\rStoß-Erwartung SE", ".3"};
// The buttons of the input dialog and the message box.
inline constexpr std::string_view kOk = "OK";
inline constexpr std::string_view kCancel = "Abbrechen";
} // namespace dialog

// The current curve of a sweep.
namespace curve {
inline constexpr std::string_view kSE = "Stoßerwartung SE = ";
inline constexpr std::string_view kUG = "Gegenspannung Ug = ";
inline constexpr Placed kRealExperiment{
    20, 100, "Im Realexperiment steigt Ia wegen des in Röhren üblichen Anlaufstroms stetig an."};
inline constexpr Placed kNotSimulated{
    20, 120, "Da dies hier unwesentlich ist, wird es nicht simuliert; auch nicht die Kontaktspannung K-A."};
inline constexpr Placed kUbAxis{100, 280, "Beschleunigungsspanunung Ub in Volt"};
inline constexpr Placed kIaAxis{30, 160, "Auffängerstrom Ia "};
inline constexpr Placed kFinerSteps{30, 10, "Eine schönere Kurve erhalten Sie bei 1V-Schritten"};
} // namespace curve

// What the program says when printing or saving did not work.
namespace notice {
inline constexpr std::string_view kPrintTitle = "Drucken";
inline constexpr std::string_view kNoPrinter = "Es ist kein Drucker verfügbar. Bitte richten Sie einen Drucker ein.";
inline constexpr std::string_view kPrintFailed = "Der Ausdruck ist fehlgeschlagen.";
inline constexpr std::string_view kPrinterStopped =
    "Der Drucker ist angehalten. Der Auftrag wartet, bis er wieder freigegeben wird.";
inline constexpr std::string_view kSaveTitle = "Bild speichern";
// Followed by CR CR, the file's path, CR CR and the reason.
inline constexpr std::string_view kSaveFailed = "Das Bild konnte nicht gespeichert werden:";
// The reasons a save gives, in the program's own words (only a rare rest is the system's).
inline constexpr std::string_view kDiskFull = "Auf dem Datenträger ist nicht genug Platz.";
inline constexpr std::string_view kReadOnly = "Der Datenträger ist schreibgeschützt.";
inline constexpr std::string_view kNoPermission = "Sie haben keine Berechtigung, hier zu schreiben.";
inline constexpr std::string_view kNotAllowed = "Das Schreiben ist hier nicht erlaubt.";
inline constexpr std::string_view kFolderGone =
    "Den Ordner gibt es nicht (mehr). Vielleicht wurde der Datenträger entfernt.";
inline constexpr std::string_view kNotAFolder = "Ein Teil des Pfades ist kein Ordner.";
inline constexpr std::string_view kIsAFolder = "Unter diesem Namen gibt es bereits einen Ordner.";
inline constexpr std::string_view kIsAPipe =
    "Das ist keine gewöhnliche Datei, sondern eine benannte Pipe; sie bleibt unverändert.";
inline constexpr std::string_view kIsADevice =
    "Das ist keine gewöhnliche Datei, sondern ein Gerät; es bleibt unverändert.";
inline constexpr std::string_view kIsASocket =
    "Das ist keine gewöhnliche Datei, sondern ein Socket; er bleibt unverändert.";
inline constexpr std::string_view kNameTakenMeanwhile = "Unter diesem Namen ist inzwischen eine andere Datei entstanden.";
inline constexpr std::string_view kNameTooLong = "Der Name ist zu lang.";
inline constexpr std::string_view kNameRefused = "Der Datenträger nimmt diesen Namen nicht an.";
inline constexpr std::string_view kLinkLoop =
    "Die Verknüpfung führt im Kreis oder über zu viele weitere Verknüpfungen.";
inline constexpr std::string_view kWriteError = "Der Datenträger meldet einen Schreibfehler.";
inline constexpr std::string_view kTooLarge = "Die Datei ist zu groß für diesen Datenträger.";
inline constexpr std::string_view kTooManyFiles = "Das Programm kann keine weitere Datei öffnen.";
inline constexpr std::string_view kNoMemory = "Es ist nicht genug Arbeitsspeicher frei.";
inline constexpr std::string_view kInUse = "Die Datei wird gerade benutzt.";
inline constexpr std::string_view kNetworkGone = "Die Verbindung zum Netzlaufwerk ist unterbrochen.";
inline constexpr std::string_view kSaveFilter = "PNG-Bilder (*.png)";
inline constexpr std::string_view kSaveFileName = "Tamrel-Quisbo-Experiment.png";
} // namespace notice

// What the program says on its error output when it does not start.
namespace startup {
inline constexpr std::string_view kOtherInFront = "Tamrel-Quisbo-Experiment läuft bereits; sein Fenster ist jetzt vorn.\n";
inline constexpr std::string_view kOtherSilent = "Tamrel-Quisbo-Experiment läuft bereits, antwortet aber nicht.\n";
inline std::string tooFewFiles(long limit)
{
    return "Tamrel-Quisbo-Experiment kann nicht starten: Es darf nur " + std::to_string(limit)
           + " Dateien zugleich offen halten und braucht mindestens 64 (Grenze für offene Dateien: ulimit -n).\n";
}
inline std::string tooLittleMemory(long limitMiB)
{
    return "Tamrel-Quisbo-Experiment kann nicht starten: Es darf nur " + std::to_string(limitMiB)
           + " MiB Speicher belegen und braucht mindestens 1024 MiB (Grenze für den Adressraum: ulimit -v).\n";
}
} // namespace startup

// The canvas's right-click menu, in its order, and the column heads of the values it copies.
namespace canvasMenu {
inline constexpr std::string_view kCopyValues = "Messwerte kopieren";
inline constexpr std::string_view kCopyPicture = "Bild kopieren";
inline constexpr std::string_view kSweepHead = "Ub in V\tIa\n";
inline constexpr std::string_view kRunHead = "Ub in V\tUg in V\tSE\tIa\n";
} // namespace canvasMenu

// What a screen reader is told when a result is on show.
namespace spoken {
inline std::string runEnded(int IA, int inelastic)
{
    return "Lauf beendet. Auffängerstrom Ia: " + std::to_string(IA) + ". Unelastische Stöße: " +
           std::to_string(inelastic) + ".";
}
} // namespace spoken

} // namespace tamrel::testing::texts
