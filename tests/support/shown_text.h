// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The words of texts.h as a Qt widget holds them.

#include "texts.h"

#include <QString>

#include <string_view>

namespace tamrel::testing {

inline QString qtext(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// As a label or a text box shows it: a CR, or a CR LF, breaks the line.
inline QString shownLines(std::string_view text)
{
    QString out = qtext(text);
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(u'\r', u'\n');
    return out;
}

} // namespace tamrel::testing
