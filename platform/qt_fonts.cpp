// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt_fonts.h"

#include "unit_mapping.h"

#include <QString>

namespace tamrel {

namespace {
const QString kProgramFamily = QStringLiteral("MS Sans Serif");
} // namespace

QFont programFont(double points, bool bold, bool italic)
{
    QFont font(kProgramFamily);
    font.setStyleHint(QFont::SansSerif);
    // Pixels, not points: a point size would be scaled by each device's logical DPI and move the
    // texts on the fixed layout. Whole pixels, as the original font rendering had them.
    font.setPixelSize(UnitMapping::pointsToPixels(points));
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

void installFontSubstitutes()
{
    QFont::insertSubstitution(kProgramFamily, QStringLiteral("Liberation Sans"));
}

} // namespace tamrel
