// SPDX-License-Identifier: GPL-3.0-or-later
#include "accessibility_calls.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include <vector>

namespace tamrel {

namespace {

// The bridge's objects that the bus's calls and replies are delivered to (Qt's AT-SPI bridge on the
// xcb platform). They are private to Qt, so they are known by their class names and found as the
// first calls reach them through a pump.
bool isBridgeObject(const QObject* object)
{
    const char* name = object->metaObject()->className();
    return qstrcmp(name, "AtSpiAdaptor") == 0 || qstrcmp(name, "QSpiApplicationAdaptor") == 0
           || qstrcmp(name, "QSpiDBusCache") == 0;
}

class BridgeObjects final : public QObject {
public:
    BridgeObjects() : QObject(QCoreApplication::instance()) { parent()->installEventFilter(this); }

    void deliverCalls()
    {
        for (const QPointer<QObject>& object : m_objects)
            if (object)
                QCoreApplication::sendPostedEvents(object, QEvent::MetaCall);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MetaCall && isBridgeObject(watched) && !known(watched))
            m_objects.emplace_back(watched);
        return false;
    }

private:
    bool known(const QObject* object) const
    {
        for (const QPointer<QObject>& seen : m_objects)
            if (seen == object)
                return true;
        return false;
    }

    std::vector<QPointer<QObject>> m_objects;
};

BridgeObjects* bridgeObjects()
{
    // Made with the first pause while a reader listens; the calls it has not seen yet wait for a pump.
    static QPointer<BridgeObjects> objects;
    if (!objects && QCoreApplication::instance())
        objects = new BridgeObjects;
    return objects;
}

} // namespace

bool accessibilityActive()
{
    return QAccessible::isActive();
}

void answerAccessibilityCalls()
{
    if (BridgeObjects* objects = bridgeObjects())
        objects->deliverCalls();
}

} // namespace tamrel
