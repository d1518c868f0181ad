// SPDX-License-Identifier: GPL-3.0-or-later
#include "display_text.h"

namespace tamrel {

QString toDisplayText(std::string_view text)
{
    QString out = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // Pairs go first: replacing single CRs before them would turn one CR LF into two line breaks.
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(u'\r', u'\n');
    return out;
}

QString titleBarText(std::string_view title)
{
    QString text = QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size()));
    // Nothing takes a removed character's place, so a CR between two words joins them.
    text.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    return text;
}

} // namespace tamrel
