// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a dialog goes on the screen: its outer frame at a position given from the screen's top left
// corner, kept on the screen, whatever the window manager's frame turns out to be.

#include <QMargins>
#include <QPoint>

class QScreen;
class QWidget;

namespace tamrel {

// The parent's screen, or the primary one.
QScreen* screenFor(const QWidget* parent);

// The frame the window manager puts around the dialog (the parent's stands in until it is known).
QMargins frameMargins(const QWidget& dialog, const QWidget* parent);

// Places the dialog's outer frame at the wanted position on the parent's screen, now and once more
// when the window manager has framed it; afterwards the user may move it.
void placeFrameAt(QWidget& dialog, const QWidget* parent, QPoint wanted);
// Places a dialog given to placeFrameAt there once more: after the window manager has been asked to
// let go of a place it chose itself.
void placeFrameAgain(QWidget& dialog);

} // namespace tamrel
