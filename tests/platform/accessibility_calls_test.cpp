// SPDX-License-Identifier: GPL-3.0-or-later
// The step waits of a run answer the accessibility bus while a reader listens: the calls Qt's bridge
// has been handed are delivered during the wait, and nothing else is, neither the program's own
// queued calls nor anything while no reader listens. A stand-in for the bridge's object bears its
// class name; the offscreen platform has no bus of its own.

#include "test_screen.h"

#include "accessibility_calls.h"
#include "qt_clock.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QTest>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

// What Qt's AT-SPI bridge hands the bus's calls to.
class AtSpiAdaptor final : public QObject {
    Q_OBJECT
};

namespace {

void setReaderListening(bool listening)
{
    QPlatformAccessibility* platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
    QVERIFY(platform);
    platform->setActive(listening);
    QCOMPARE(tamrel::accessibilityActive(), listening);
}

} // namespace

class AccessibilityCallsTest : public QObject {
    Q_OBJECT
private slots:
    void aStepWaitAnswersTheBusAndNothingElse_data()
    {
        QTest::addColumn<bool>("listening");
        QTest::addColumn<bool>("bridge");
        QTest::addColumn<bool>("answeredInTheWait");
        QTest::newRow("the bridge's call, a reader listening") << true << true << true;
        QTest::newRow("the program's own queued call") << true << false << false;
        QTest::newRow("the bridge's call, no reader") << false << true << false;
    }
    void aStepWaitAnswersTheBusAndNothingElse()
    {
        QFETCH(bool, listening);
        QFETCH(bool, bridge);
        QFETCH(bool, answeredInTheWait);
        setReaderListening(true);
        AtSpiAdaptor adaptor;
        QObject other;
        QObject& receiver = bridge ? static_cast<QObject&>(adaptor) : other;
        tamrel::QtClock clock;
        // The bridge's objects are known from the first call a pump hands them.
        clock.pause(0.001);
        int calls = 0;
        QMetaObject::invokeMethod(&receiver, [&] { ++calls; }, Qt::QueuedConnection);
        QCoreApplication::processEvents();
        QCOMPARE(calls, 1);

        setReaderListening(listening);
        QMetaObject::invokeMethod(&receiver, [&] { ++calls; }, Qt::QueuedConnection);
        clock.pause(0.005);
        QCOMPARE(calls, answeredInTheWait ? 2 : 1);
        // What the wait left is the next pump's.
        QCoreApplication::processEvents();
        QCOMPARE(calls, 2);
    }
};

TAMREL_GUI_TEST_MAIN(AccessibilityCallsTest)

#include "accessibility_calls_test.moc"
