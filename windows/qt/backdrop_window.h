// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Form1: the full-screen backdrop behind the menu and the simulation window, a vertical gradient from
// deep blue to white. At each menu load it covers the whole screen above other programs' windows and
// below the program's own; it takes no input. It is also the parent of the other two windows, which
// therefore end with it.

#include <QImage>
#include <QWidget>

class QLabel;

namespace tamrel {

class BackdropWindow final : public QWidget {
    Q_OBJECT
public:
    explicit BackdropWindow(QWidget* parent = nullptr);

    // The load handler: the whole screen, Image1 over the whole window.
    void load();
    // Puts the backdrop directly beneath the window just shown, over every other program's window,
    // where the window manager lets a program restack its windows (X11).
    void coverBeneath(QWidget& window);

    // 33 x 990 pixels, uniform along each row, linear from RGB(18, 3, 218) at the top to white.
    static QImage gradientPicture();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    QPaintEngine* paintEngine() const override;

private:
    void keepOwnWindowsAbove();

    QLabel* m_image;
    bool m_loaded = false;
    bool m_placedBack = false;
    // On X11 the server fills the window with the gradient itself (its background), so the first
    // picture costs no window-sized image in the program nor its transfer; Qt paints nothing there.
    bool m_serverPaints = false;
};

} // namespace tamrel
