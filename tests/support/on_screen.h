// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What of a widget has reached the screen, not what it would paint if asked: on the offscreen
// platform the screen's copy of a window is its backing store, an image that changes only when the
// window is repainted. At the screen's device pixel ratio, like the canvas's picture.

#include <QBackingStore>
#include <QImage>
#include <QWidget>

#include <cmath>

namespace tamrel::testing {

// Null where the window has no backing store of the offscreen platform's kind.
inline QImage onScreen(const QWidget& widget)
{
    QBackingStore* store = widget.window()->backingStore();
    QPaintDevice* device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return {};
    const double ratio = widget.devicePixelRatioF();
    const QPoint at = widget.mapTo(widget.window(), QPoint(0, 0));
    QImage shown = static_cast<const QImage*>(device)
                       ->copy(QRect(static_cast<int>(std::lround(at.x() * ratio)),
                                    static_cast<int>(std::lround(at.y() * ratio)),
                                    static_cast<int>(std::lround(widget.width() * ratio)),
                                    static_cast<int>(std::lround(widget.height() * ratio))))
                       .convertToFormat(QImage::Format_RGB32);
    shown.setDevicePixelRatio(ratio);
    return shown;
}

// The screen shows the picture pixel for pixel.
inline bool showsPicture(const QImage& shown, const QImage& picture)
{
    return !shown.isNull() && shown == picture.convertToFormat(QImage::Format_RGB32);
}

} // namespace tamrel::testing
