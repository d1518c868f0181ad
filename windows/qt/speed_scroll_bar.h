// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// hsbSpeed: the speed scroll bar of the simulation window. Besides setting the pace it is the
// Kurz-Halt: while the left mouse button is held down on it, or the space bar while it has the focus,
// a run stands still. Every way a hold can end (the release, a popup taking the mouse, the focus or
// the window going away, the bar being hidden) ends the halt, so that a lost release can never freeze
// the next run. Its keys follow its captions: left and Home are fast, right and End are slow. It has
// no context menu of its own: a right click does nothing at all.

#include <QScrollBar>

namespace tamrel {

class SpeedScrollBar final : public QScrollBar {
    Q_OBJECT
public:
    explicit SpeedScrollBar(QWidget* parent = nullptr);

    // A left press on the bar, or a press of the space bar while it has the focus, has not ended yet.
    bool held() const { return m_mouseHeld || m_keyHeld; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void takeButtons(Qt::MouseButtons buttons);
    void letGo();

    bool m_mouseHeld = false;
    bool m_keyHeld = false;
};

} // namespace tamrel
