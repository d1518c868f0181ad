// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt_fonts.h"

#include "unit_mapping.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFontMetrics>
#include <QString>

#include <fontconfig/fontconfig.h>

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

bool useOnlyProgramFontFiles()
{
    // Debian's places for fonts-liberation2 and fonts-liberation.
    QByteArray dirs;
    for (const char* dir : {"/usr/share/fonts/truetype/liberation2", "/usr/share/fonts/truetype/liberation"})
        if (QDir(QString::fromLatin1(dir)).exists(QStringLiteral("LiberationSans-Regular.ttf")))
            dirs += QByteArray("<dir>") + dir + "</dir>";
    if (dirs.isEmpty())
        return false;
    // The machine's rules (hinting, antialiasing, aliases: conf.d), so the texts look as they would
    // with the whole set; the font directories are ours. The cache stays the machine's.
    const QByteArray configuration = "<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">"
                                     "<fontconfig>" + dirs +
                                     "<include ignore_missing=\"yes\">/etc/fonts/conf.d</include>"
                                     "<cachedir>/var/cache/fontconfig</cachedir>"
                                     "<cachedir prefix=\"xdg\">fontconfig</cachedir></fontconfig>";
    FcConfig* config = FcConfigCreate();
    if (!config)
        return false;
    if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(configuration.constData()), FcTrue)
        || !FcConfigBuildFonts(config) || !FcConfigSetCurrent(config)) {
        FcConfigDestroy(config);
        return false;
    }
    // The current configuration holds its own reference now.
    FcConfigDestroy(config);
    return true;
}

ProgramFontFiles::ProgramFontFiles()
    : m_reading(QThread::create([this] {
        m_narrowed = useOnlyProgramFontFiles();
        // Any size: Qt keeps the fallbacks by family and style.
        for (const bool italic : {false, true})
            QFontMetrics(programFont(10, false, italic)).height();
        m_read = true;
    }))
{
    m_reading->start();
}

ProgramFontFiles::~ProgramFontFiles()
{
    m_reading->wait();
}

bool ProgramFontFiles::use()
{
    // Without a thread of its own (none could be started), the rules are read here.
    if (!m_reading->wait() || !m_read)
        m_narrowed = useOnlyProgramFontFiles();
    return m_narrowed;
}

void useProgramFontForQt(double points)
{
    QApplication::setFont(programFont(points));
}

} // namespace tamrel
