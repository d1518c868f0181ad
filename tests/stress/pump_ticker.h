// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Sees every event pump of the Start handler from inside it: a posted event that posts itself again
// each time it is handled. processEvents handles only the events posted before it began, so the
// ticker runs once in every pump (the intro's, the one before a run, the run's, the curve's, and each
// round of waiting while the scroll bar is held) and at no other time while the handler runs.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <functional>

namespace tamrel::testing {

class PumpTicker final : public QObject {
public:
    explicit PumpTicker(std::function<void()> onPump) : m_onPump(std::move(onPump)) {}
    ~PumpTicker() override { stop(); }

    // The next pump runs onPump; so does every pump after it until stop().
    void start()
    {
        if (m_running)
            return;
        m_running = true;
        post();
    }
    void stop()
    {
        m_running = false;
        QCoreApplication::removePostedEvents(this, tickType());
    }
    long pumps() const { return m_pumps; }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != tickType())
            return QObject::event(event);
        if (!m_running)
            return true;
        ++m_pumps;
        // Posted first: onPump may click Start in a window whose handler then pumps inside this one.
        post();
        m_onPump();
        return true;
    }

private:
    static QEvent::Type tickType()
    {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    void post() { QCoreApplication::postEvent(this, new QEvent(tickType())); }

    std::function<void()> m_onPump;
    bool m_running = false;
    long m_pumps = 0;
};

} // namespace tamrel::testing
