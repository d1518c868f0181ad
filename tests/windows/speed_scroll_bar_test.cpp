// SPDX-License-Identifier: GPL-3.0-or-later
// The Kurz-Halt of the speed scroll bar: only a held left button or the held space bar holds it, and
// every way a hold can end lets go of it, so that no lost release freezes the next run. Its keys move
// it the way its captions say: left is fast (small values), right is slow.

#include "speed_scroll_bar.h"
#include "test_screen.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>

using namespace tamrel;

using Ending = std::function<void(SpeedScrollBar&, QLineEdit&)>;
Q_DECLARE_METATYPE(Ending)

enum class Hold { Mouse, SpaceBar };
Q_DECLARE_METATYPE(Hold)

namespace {

void startHold(SpeedScrollBar& bar, Hold hold)
{
    if (hold == Hold::Mouse) {
        QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(70, 8));
        return;
    }
    bar.setFocus(Qt::TabFocusReason);
    QTest::keyPress(&bar, Qt::Key_Space);
}

void sendKey(QWidget& to, QEvent::Type type, Qt::Key key, bool autoRepeat)
{
    QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(&to, &event);
}

} // namespace

class SpeedScrollBarTest : public QObject {
    Q_OBJECT
private slots:
    void everyEndOfAPressEndsTheHalt_data()
    {
        QTest::addColumn<Hold>("hold");
        QTest::addColumn<Ending>("end");
        const std::pair<const char*, Hold> holds[] = {{"mouse", Hold::Mouse}, {"space bar", Hold::SpaceBar}};
        for (const auto& [holdName, hold] : holds)
            addEndings(holdName, hold);
    }

    void addEndings(const char* holdName, Hold hold)
    {
        const auto row = [&](const char* ending) -> QTestData& {
            return QTest::addRow("%s: %s", holdName, ending) << hold;
        };
        row("release") << Ending([hold](SpeedScrollBar& bar, QLineEdit&) {
            if (hold == Hold::Mouse)
                QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(70, 8));
            else
                QTest::keyRelease(&bar, Qt::Key_Space);
        });
        row("bar hidden") << Ending([](SpeedScrollBar& bar, QLineEdit&) { bar.hide(); });
        row("bar disabled") << Ending([](SpeedScrollBar& bar, QLineEdit&) { bar.setEnabled(false); });
        row("focus to another control") << Ending([](SpeedScrollBar&, QLineEdit& other) {
            other.setFocus(Qt::TabFocusReason);
        });
        row("a popup takes the mouse") << Ending([](SpeedScrollBar& bar, QLineEdit&) {
            auto* menu = new QMenu(&bar);
            menu->addAction(QStringLiteral("x"));
            menu->popup(bar.mapToGlobal(QPoint(0, 0)));
            QVERIFY(QTest::qWaitForWindowExposed(menu));
            menu->close();
        });
        row("another window activated") << Ending([](SpeedScrollBar&, QLineEdit&) {
            auto* another = new QWidget;
            another->setAttribute(Qt::WA_DeleteOnClose);
            another->show();
            another->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(another));
            another->close();
        });
    }
    void everyEndOfAPressEndsTheHalt()
    {
        QFETCH(Hold, hold);
        QFETCH(Ending, end);
        QWidget window;
        auto* bar = new SpeedScrollBar(&window);
        bar->setGeometry(0, 0, 145, 33);
        bar->setFocusPolicy(Qt::StrongFocus);
        auto* other = new QLineEdit(&window);
        other->setGeometry(0, 40, 100, 20);
        window.resize(200, 80);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        startHold(*bar, hold);
        QVERIFY(bar->held());
        end(*bar, *other);
        QVERIFY(!bar->held());
    }

    void aHeldSpaceBarHoldsThroughItsRepeats()
    {
        QWidget window;
        auto* bar = new SpeedScrollBar(&window);
        bar->setGeometry(0, 0, 145, 33);
        bar->setFocusPolicy(Qt::StrongFocus);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        bar->setFocus(Qt::TabFocusReason);

        sendKey(*bar, QEvent::KeyPress, Qt::Key_Space, false);
        for (int i = 0; i < 3; ++i) {
            sendKey(*bar, QEvent::KeyRelease, Qt::Key_Space, true);
            QVERIFY(bar->held());
            sendKey(*bar, QEvent::KeyPress, Qt::Key_Space, true);
        }
        QVERIFY(bar->held());
        sendKey(*bar, QEvent::KeyRelease, Qt::Key_Space, false);
        QVERIFY(!bar->held());
        // Other keys neither start nor hold a halt.
        QTest::keyPress(bar, Qt::Key_Return);
        QVERIFY(!bar->held());
    }

    void theKeysMoveItTheWayItsCaptionsSay_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<int>("value");
        // From 50, with the small and large change of 1 the window gives it.
        QTest::newRow("left: faster") << Qt::Key_Left << 49;
        QTest::newRow("right: slower") << Qt::Key_Right << 51;
        QTest::newRow("Page Up: faster") << Qt::Key_PageUp << 49;
        QTest::newRow("Page Down: slower") << Qt::Key_PageDown << 51;
        QTest::newRow("Home: the fast end") << Qt::Key_Home << 10;
        QTest::newRow("End: the slow end") << Qt::Key_End << 100;
    }
    void theKeysMoveItTheWayItsCaptionsSay()
    {
        QFETCH(Qt::Key, key);
        QFETCH(int, value);
        QWidget window;
        auto* bar = new SpeedScrollBar(&window);
        bar->setGeometry(0, 0, 145, 33);
        bar->setFocusPolicy(Qt::StrongFocus);
        bar->setRange(10, 100);
        bar->setSingleStep(1);
        bar->setPageStep(1);
        bar->setValue(50);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        bar->setFocus(Qt::TabFocusReason);

        QTest::keyClick(bar, key);
        QCOMPARE(bar->value(), value);
        QVERIFY(!bar->held());
    }

    void aPressOnTheTrackPagesUntilItEnds_data()
    {
        QTest::addColumn<Ending>("end");
        QTest::newRow("release") << Ending([](SpeedScrollBar& bar, QLineEdit&) {
            QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(130, 8));
        });
        QTest::newRow("bar hidden") << Ending([](SpeedScrollBar& bar, QLineEdit&) { bar.hide(); });
        QTest::newRow("bar disabled") << Ending([](SpeedScrollBar& bar, QLineEdit&) { bar.setEnabled(false); });
    }
    void aPressOnTheTrackPagesUntilItEnds()
    {
        // Held on the track beside the slider, the bar pages on towards the pointer until the press
        // ends; after that its value stays where it is.
        QFETCH(Ending, end);
        QWidget window;
        auto* bar = new SpeedScrollBar(&window);
        bar->setGeometry(0, 0, 145, 33);
        bar->setRange(10, 100);
        bar->setSingleStep(1);
        bar->setPageStep(1);
        bar->setValue(20);
        QLineEdit other(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(130, 8));
        QCOMPARE(bar->value(), 21);
        end(*bar, other);
        const int ended = bar->value();
        // Longer than the delay before a held press repeats, and than many of its repeats.
        QTest::qWait(900);
        QCOMPARE(bar->value(), ended);
    }

    void aDoubleClickPagesTwiceAndHoldsLikeAPress()
    {
        QWidget window;
        auto* bar = new SpeedScrollBar(&window);
        bar->setGeometry(0, 0, 145, 33);
        bar->setRange(10, 100);
        bar->setPageStep(1);
        bar->setValue(20);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QPoint at(130, 8);

        // A double click reaches a widget as a press, a release, then the second press as a double
        // click, and its release.
        QTest::mouseClick(bar, Qt::LeftButton, {}, at);
        QCOMPARE(bar->value(), 21);
        QVERIFY(!bar->held());
        QTest::mouseDClick(bar, Qt::LeftButton, {}, at);
        QVERIFY(bar->held());
        QCOMPARE(bar->value(), 22);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, at);
        QVERIFY(!bar->held());
    }

    void aHoldInAWindowNotActiveEndsOnlyWhenTheBarIsDisabled()
    {
        // A window manager may pass a click to a window it does not activate: the bar then holds
        // without the focus, so no focus-out comes to end the hold. Disabling the bar ends it all the
        // same; a change that is no end of anything (its font) leaves it.
        QWidget window;
        auto* bar = new SpeedScrollBar(&window);
        bar->setGeometry(0, 0, 145, 33);
        bar->setFocusPolicy(Qt::StrongFocus);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QWidget active;
        active.show();
        active.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&active));

        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(70, 8));
        QVERIFY(bar->held());
        QVERIFY(!bar->hasFocus());
        QFont larger = bar->font();
        larger.setPointSize(larger.pointSize() + 4);
        bar->setFont(larger);
        QVERIFY(bar->held());
        bar->setEnabled(false);
        QVERIFY(!bar->held());
    }

    void onlyTheLeftButtonHoldsAndNoMenuOpens()
    {
        QWidget window;
        auto* bar = new SpeedScrollBar(&window);
        bar->setGeometry(0, 0, 145, 33);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QTest::mousePress(bar, Qt::RightButton, {}, QPoint(70, 8));
        QVERIFY(!bar->held());
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(70, 8), bar->mapToGlobal(QPoint(70, 8)));
        QApplication::sendEvent(bar, &menuKey);
        // A menu opens within the handling of the event, or from what that handling posts.
        QCoreApplication::sendPostedEvents();
        QVERIFY(QApplication::activePopupWidget() == nullptr);
        QTest::mouseRelease(bar, Qt::RightButton, {}, QPoint(70, 8));

        // A right press during a left hold leaves the hold as it is.
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(70, 8));
        QTest::mousePress(bar, Qt::RightButton, {}, QPoint(70, 8));
        QVERIFY(bar->held());
    }

    void aRightPressByTheWindowOpensNoMenuAndTheReleaseArrives()
    {
        // Pressed through the window, as the platform delivers it, a right press also asks for a
        // context menu; a scroll bar's own would take the pointer, and the left release with it.
        QWidget window;
        auto* bar = new SpeedScrollBar(&window);
        bar->setGeometry(0, 0, 145, 33);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QWindow* handle = window.windowHandle();
        const QPoint at(70, 8);

        QWidget* menu = nullptr;
        // A menu runs its own event loop until it closes: close it from there, noting it opened.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&menu] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                menu = popup;
                popup->close();
            }
        });
        closer.start(10);
        QTest::mousePress(handle, Qt::LeftButton, {}, at);
        QTest::mousePress(handle, Qt::RightButton, Qt::NoModifier, at);
        QTest::qWait(50);
        QVERIFY2(menu == nullptr, "a right press on the speed bar opened a menu");
        QVERIFY(bar->held());
        QTest::mouseRelease(handle, Qt::RightButton, {}, at);
        QVERIFY(bar->held());
        QTest::mouseRelease(handle, Qt::LeftButton, {}, at);
        QVERIFY(!bar->held());
    }
};

TAMREL_GUI_TEST_MAIN(SpeedScrollBarTest)
#include "speed_scroll_bar_test.moc"
