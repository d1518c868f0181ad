// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt_fonts.h"

#include "unit_mapping.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QString>

#include <fontconfig/fontconfig.h>

#include <system_error>

namespace tamrel {

namespace {
const QString kProgramFamily = QStringLiteral("MS Sans Serif");
} // namespace

QFont programFont(double points, bool bold, bool italic)
{
    QFont font(kProgramFamily);
    font.setStyleHint(QFont::SansSerif);
    // Pixels, not points: a point size would be scaled by each device's logical DPI and move the
    // texts on the fixed layout. Whole pixels, so each size draws its glyphs on the same pixel grid.
    font.setPixelSize(UnitMapping::pointsToPixels(points));
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

void installFontSubstitutes()
{
    QFont::insertSubstitution(kProgramFamily, QStringLiteral("Liberation Sans"));
}

namespace {

// The machine's font rules with the program's own font files, or null where those are not in their
// usual places or the rules cannot be read. Touches nothing but the configuration it makes.
FcConfig* programFontConfig()
{
    // Debian's places for fonts-liberation2 and fonts-liberation.
    QByteArray dirs;
    for (const char* dir : {"/usr/share/fonts/truetype/liberation2", "/usr/share/fonts/truetype/liberation"})
        if (QDir(QString::fromLatin1(dir)).exists(QStringLiteral("LiberationSans-Regular.ttf")))
            dirs += QByteArray("<dir>") + dir + "</dir>";
    if (dirs.isEmpty())
        return nullptr;
    // The machine's rules (hinting, antialiasing, aliases: conf.d), so the texts look as they would
    // with the whole set; the font directories are ours. The cache stays the machine's.
    const QByteArray configuration = "<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">"
                                     "<fontconfig>" + dirs +
                                     "<include ignore_missing=\"yes\">/etc/fonts/conf.d</include>"
                                     "<cachedir>/var/cache/fontconfig</cachedir>"
                                     "<cachedir prefix=\"xdg\">fontconfig</cachedir></fontconfig>";
    FcConfig* config = FcConfigCreate();
    if (!config)
        return nullptr;
    if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(configuration.constData()), FcTrue)
        || !FcConfigBuildFonts(config)) {
        FcConfigDestroy(config);
        return nullptr;
    }
    return config;
}

bool makeCurrent(FcConfig* config)
{
    if (!config)
        return false;
    const bool made = FcConfigSetCurrent(config);
    // The current configuration holds its own reference now.
    FcConfigDestroy(config);
    return made;
}

} // namespace

bool useOnlyProgramFontFiles()
{
    return makeCurrent(programFontConfig());
}

ProgramFontFiles::ProgramFontFiles()
{
    try {
        m_reading = std::async(std::launch::async, programFontConfig);
    } catch (const std::system_error&) {
        // No thread to be had: use() reads the rules.
    }
}

ProgramFontFiles::~ProgramFontFiles()
{
    // Not used: the configuration read is given back.
    if (m_reading.valid())
        if (FcConfig* config = m_reading.get())
            FcConfigDestroy(config);
}

bool ProgramFontFiles::use()
{
    return makeCurrent(m_reading.valid() ? m_reading.get() : programFontConfig());
}

void useProgramFontForQt(double points)
{
    QApplication::setFont(programFont(points));
}

} // namespace tamrel
