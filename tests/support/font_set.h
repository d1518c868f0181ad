// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether Qt's font database lists the program's own font files only (Liberation's), whatever else
// the machine has installed.

#include <QFontDatabase>
#include <QString>
#include <QStringList>

namespace tamrel::testing {

// Empty when it does; else the family that does not belong, or what is missing.
inline QString strangerInFontSet()
{
    const QStringList families = QFontDatabase::families();
    if (!families.contains(QStringLiteral("Liberation Sans")))
        return QStringLiteral("no Liberation Sans among ") + families.join(u',');
    // Besides Qt's generic names, which fontconfig resolves within the same set.
    const QStringList generic{QStringLiteral("Serif"), QStringLiteral("Sans Serif"), QStringLiteral("Monospace")};
    for (const QString& family : families)
        if (!family.startsWith(QStringLiteral("Liberation")) && !generic.contains(family))
            return family;
    return {};
}

} // namespace tamrel::testing
