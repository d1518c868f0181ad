// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt_event_pump.h"

#include <QCoreApplication>
#include <QTimer>

namespace tamrel {

QtEventPump::QtEventPump(std::function<void()> beforePump, std::function<void()> beforeWait)
    : m_beforePump(std::move(beforePump)), m_beforeWait(beforeWait ? std::move(beforeWait) : m_beforePump)
{
}

void QtEventPump::pump()
{
    if (m_beforePump)
        m_beforePump();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtEventPump::waitForEvents()
{
    if (m_beforeWait)
        m_beforeWait();
    // The timer bounds the sleep, so a lost mouse release cannot keep the run waiting for ever.
    if (!m_wakeUp) {
        m_wakeUp = std::make_unique<QTimer>();
        m_wakeUp->setSingleShot(true);
        m_wakeUp->setInterval(kLongestWaitMs);
    }
    m_wakeUp->start();
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    m_wakeUp->stop();
}

QtEventPump::~QtEventPump() = default;

} // namespace tamrel
