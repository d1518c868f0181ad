// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// hsbSpeed: the speed scroll bar of the simulation window. Besides setting the pace it is the
// Kurz-Halt: while the left mouse button is held down on it, a run stands still. Every way a press
// can end (the release, a popup taking the mouse, the focus or the window going away, the bar being
// hidden) ends the halt, so that a lost release can never freeze the next run. It has no context menu:
// a right click does nothing at all.

#include <QScrollBar>

namespace tamrel {

class SpeedScrollBar final : public QScrollBar {
    Q_OBJECT
public:
    explicit SpeedScrollBar(QWidget* parent = nullptr);

    // A left press on the bar has not ended yet.
    bool held() const { return m_held; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void takeButtons(Qt::MouseButtons buttons);

    bool m_held = false;
};

} // namespace tamrel
