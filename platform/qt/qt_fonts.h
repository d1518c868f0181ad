// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's one font family, "MS Sans Serif", in the sizes the forms give in points.

#include <QFont>
#include <QThread>

#include <memory>

namespace tamrel {

// "MS Sans Serif" in the given size, mapped to a metric-compatible sans serif (Liberation Sans) where
// that family is missing. Sizes are points at 96 dpi, turned into pixels so every text keeps its
// place on the fixed layout whatever the screen's logical DPI.
QFont programFont(double points, bool bold = false, bool italic = false);
// Registers the font substitution once at start-up.
void installFontSubstitutes();

// Before the application object: Qt's font database is to hold the program's own font files only
// (Liberation's), read with the machine's font rules, instead of every font the machine has (a full
// desktop's run into the thousands, and Qt lists them all at the first text). Every text is written
// in the program's family, Qt's own dialogs included (see programFontForQt). Where Liberation is not
// in its usual places, the machine's whole set stays. True when the set was narrowed.
bool useOnlyProgramFontFiles();

// The same, in two steps, for the program's start: reading the machine's font rules takes some
// milliseconds, which it spends on a thread of its own while its windows are made and shown (which
// reaches no font: Qt reads fonts at the first text). That thread then has Qt list the fonts and
// choose, for the program's family upright and italic, the fonts it falls back on for letters a font
// lacks; Qt keeps those for every thread, and the first text no longer waits for them. Made after the
// application object (whose making takes variables out of the environment that the reading looks up),
// the font substitutes and Qt's font. use() waits for the thread, before anything draws or measures a
// text; true when the set was narrowed. Where no thread can be started, use() reads the rules itself.
class ProgramFontFiles {
public:
    ProgramFontFiles();
    ~ProgramFontFiles();
    ProgramFontFiles(const ProgramFontFiles&) = delete;
    ProgramFontFiles& operator=(const ProgramFontFiles&) = delete;
    bool use();

private:
    std::unique_ptr<QThread> m_reading;
    bool m_read = false;
    bool m_narrowed = false;
};

// The font of the windows, for everything Qt shows by itself too (dialogs, message boxes, menus), so
// that no text depends on the fonts a machine happens to have. Once, after the application object.
void useProgramFontForQt(double points);

} // namespace tamrel
