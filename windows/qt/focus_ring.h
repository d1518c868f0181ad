// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A frame two pixels wide just inside the control that has the keyboard focus, in every window of the
// program. The style's own marks are one pixel wide, or missing altogether on a scroll bar and on a
// default button, whose highlighted edge looks the same with and without the focus. Like the style's
// marks it shows once the focus has been moved by keyboard in that window, so a mouse user's windows
// look as they always did.

#include <QPointer>
#include <QWidget>

namespace tamrel {

// Follows the focus through all windows of the application from now on. Once per program; later
// calls do nothing.
void installFocusRings();

class FocusRing final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 2;
    // The ring's distance from the control's edge, inside it, where a default button draws its frame.
    static constexpr int kInset = 2;

    // Its outer and inner pixel; the same colour unless the ring lies on light and dark at once.
    struct Colours {
        QColor outer;
        QColor inner;
    };

    explicit FocusRing(QWidget& window);

    Colours colours() const { return m_colours; }

    // Draws around this control from now on (null: none).
    void follow(QWidget* control);

    // Keeps the window's ring out of sight for as long as it lives: a printout shows the window's
    // picture and controls, not where the keyboard happens to be.
    class HiddenWhile {
    public:
        explicit HiddenWhile(QWidget& window);
        ~HiddenWhile();
        HiddenWhile(const HiddenWhile&) = delete;
        HiddenWhile& operator=(const HiddenWhile&) = delete;

    private:
        QPointer<FocusRing> m_ring;
    };

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void place();

    QPointer<QWidget> m_control;
    bool m_suppressed = false;
    Colours m_colours;
};

} // namespace tamrel
