// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the program asks of an X window manager itself, for the wishes Qt has no flag for. Each does
// nothing where the program does not run on X11 (Wayland, offscreen).

#include <QMargins>
#include <QRect>
#include <QSize>
#include <QtGlobal>

#include <optional>

class QImage;
class QWidget;

namespace tamrel {

// Gives the window's X window `column` (one pixel wide, a row per device pixel of its height) as the
// background the X server itself fills the window with, repeated across its width, so that the window
// is drawn without Qt painting it. False where that cannot be (not on X11, a window of another depth
// or colour layout than 24-bit true colour); the window must then paint itself.
bool x11Background(QWidget& window, const QImage& column);

// Leaves the window out of the task bar, the pager and the window switcher, and makes it one that never
// takes the keyboard focus, while keeping it an ordinary window: Qt's tool
// window would be stacked with the program's other windows as one of their dialogs, above them. Must
// come before the window is first mapped (Qt keeps the states it did not set).
void skipTaskBar(QWidget& window);

// Keeps the window's frame a title bar and a border with no minimise, maximise or close button
// wherever the window manager lets a program say so, at every showing of the window. A window manager
// that draws its minimise button all the same (openbox does) cannot hide the window for long: the
// window comes back as soon as it has been minimised, so the program is never left as a bare backdrop.
void keepTitleOnlyFrame(QWidget& window);

// The program's modal dialogs where it places them also under window managers that attach modal
// dialogs to their parent. Once, after the application object is made.
void keepDialogsWhereAsked();

// The program's windows above the backdrop whatever the window manager or the user does to the
// stacking: the backdrop goes back beneath the lowest of them, a bottom layer they were put in is
// taken back. False where the program does not run on X11.
bool keepWindowsAboveBackdrop(QWidget& backdrop);
// The backdrop directly beneath the window (once the window manager has it), so over every other
// program's window. Window managers that refuse to raise a window of a program without the focus
// take it as the request of a pager.
void coverBeneath(QWidget& backdrop, QWidget& window);

// The window at the front and active, as a task bar brings it when the user picks it (shown again
// if it was minimised); window managers take that also from a program that does not have the focus.
// False where the program does not run on X11.
bool bringToFront(QWidget& window);

// The monitor the program shows on, read over a connection of its own, so before Qt starts: the one
// with the pointer (the primary one where the pointer is on none) and its work area (without the
// desktop's panels); nothing where there is no X display.
struct X11Screen {
    QRect monitor;
    QRect workArea;
};
std::optional<X11Screen> x11PointerScreen();
// The frame the window manager would put around the program's windows (left, top, right, bottom), as
// it says before a window is mapped; nothing where it does not say so within half a second.
std::optional<QMargins> x11FrameBeforeMapping();

// Whether the key with this X key code is down on the X server's keyboard now (asked of the server,
// so whatever Qt has or has not been told yet); nothing where the program does not run on X11.
std::optional<bool> x11KeyDown(quint32 keycode);

} // namespace tamrel
