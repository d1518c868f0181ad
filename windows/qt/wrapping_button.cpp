// SPDX-License-Identifier: GPL-3.0-or-later
#include "wrapping_button.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace tamrel {

// The style draws the button with its caption emptied, then the saved caption goes over it,
// centred and wrapped within the contents area.
void WrappingButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    int flags = Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;
    // Without the underline the ampersand is still dropped: "&Ende" shows as "Ende".
    if (!style()->styleHint(QStyle::SH_UnderlineShortcut, &option, this))
        flags |= Qt::TextHideMnemonic;
    const QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    style()->drawItemText(&painter, area, flags, option.palette, isEnabled(), caption, QPalette::ButtonText);
}

} // namespace tamrel
