// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Ends the application right after its first complete picture: once every watched window (or a
// control inside it) has received its first paint event, a zero timer quits, so the painting in
// progress is finished and flushed to the screen before the event loop ends.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <set>
#include <vector>

namespace tamrel::bench {

class QuitAfterFirstPaint final : public QObject {
public:
    explicit QuitAfterFirstPaint(std::vector<QWidget*> windows) : m_windows(std::move(windows))
    {
        for (QWidget* window : m_windows) {
            window->installEventFilter(this);
            for (QWidget* child : window->findChildren<QWidget*>())
                child->installEventFilter(this);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_quitting) {
            if (auto* widget = qobject_cast<QWidget*>(watched))
                m_painted.insert(widget->window());
            if (m_painted.size() == m_windows.size()) {
                m_quitting = true;
                QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
            }
        }
        return false;
    }

private:
    std::vector<QWidget*> m_windows;
    std::set<QWidget*> m_painted;
    bool m_quitting = false;
};

} // namespace tamrel::bench
