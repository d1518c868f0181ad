// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Ends the application right after its first complete picture: once every watched window has its
// first picture, a zero timer quits, so the painting in progress is finished and flushed to the
// screen before the event loop ends. A window has its picture at its (or a control's inside it) first
// paint event, or, for a window whose picture the window system draws itself (painted on screen,
// such as the backdrop's gradient that the X server fills in), when the window system reports it
// exposed: the server has drawn it by then.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <set>
#include <vector>

namespace tamrel::bench {

class QuitAfterFirstPaint final : public QObject {
public:
    explicit QuitAfterFirstPaint(std::vector<QWidget*> windows) : m_windows(std::move(windows))
    {
        // The application's filter sees the events of the widgets and of their windows (QWindow),
        // which exist only once the widgets are shown.
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_quitting)
            return false;
        if (event->type() == QEvent::Paint) {
            if (auto* widget = qobject_cast<QWidget*>(watched))
                drawn(widget->window());
        } else if (event->type() == QEvent::Expose) {
            auto* window = qobject_cast<QWindow*>(watched);
            for (QWidget* widget : m_windows)
                if (window && widget->windowHandle() == window && widget->testAttribute(Qt::WA_PaintOnScreen)
                    && window->isExposed())
                    drawn(widget);
        }
        return false;
    }

private:
    void drawn(QWidget* window)
    {
        if (std::find(m_windows.begin(), m_windows.end(), window) == m_windows.end())
            return;
        m_drawn.insert(window);
        if (m_drawn.size() == m_windows.size()) {
            m_quitting = true;
            QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
        }
    }

    std::vector<QWidget*> m_windows;
    std::set<QWidget*> m_drawn;
    bool m_quitting = false;
};

} // namespace tamrel::bench
