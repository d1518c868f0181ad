// SPDX-License-Identifier: GPL-3.0-or-later
#include "coloured_button.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace tamrel {

ColouredButton::ColouredButton(const QString& caption, QColor face, QWidget* parent)
    : QPushButton(caption, parent)
    , m_face(face)
{
    // The caption is drawn in the palette's button text colour over a face of this colour. The faces
    // are light, so the caption is black, as the picture's texts are, whatever colours the desktop's
    // theme gives its own buttons: a dark theme's light caption would vanish on them.
    QPalette pal = palette();
    pal.setColor(QPalette::Button, face);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        pal.setColor(group, QPalette::ButtonText, Qt::black);
    setPalette(pal);
}

void ColouredButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    painter.drawControl(QStyle::CE_PushButtonBevel, option);
    // Pressed, the style's own face shows that it is.
    if (!isDown() && !isChecked()) {
        const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
        painter.fillRect(rect().adjusted(frame, frame, -frame, -frame), m_face);
    }
    QStyleOptionButton label = option;
    label.rect = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    painter.drawControl(QStyle::CE_PushButtonLabel, label);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this);
        focus.backgroundColor = m_face;
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

} // namespace tamrel
