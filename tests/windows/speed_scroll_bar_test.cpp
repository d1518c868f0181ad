// SPDX-License-Identifier: GPL-3.0-or-later
// The Kurz-Halt of the speed scroll bar: only a held left button holds it, and every way a press can
// end lets go of it, so that no lost release freezes the next run.

#include "speed_scroll_bar.h"
#include "test_screen.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <functional>

using namespace tamrel;

using Ending = std::function<void(SpeedScrollBar&, QLineEdit&)>;
Q_DECLARE_METATYPE(Ending)

class SpeedScrollBarTest : public QObject {
    Q_OBJECT
private slots:
    void everyEndOfAPressEndsTheHalt_data()
    {
        QTest::addColumn<Ending>("end");
        QTest::newRow("release") << Ending([](SpeedScrollBar& bar, QLineEdit&) {
            QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(70, 8));
        });
        QTest::newRow("bar hidden") << Ending([](SpeedScrollBar& bar, QLineEdit&) { bar.hide(); });
        QTest::newRow("bar disabled") << Ending([](SpeedScrollBar& bar, QLineEdit&) { bar.setEnabled(false); });
        QTest::newRow("focus to another control") << Ending([](SpeedScrollBar&, QLineEdit& other) {
            other.setFocus(Qt::TabFocusReason);
        });
        QTest::newRow("a popup takes the mouse") << Ending([](SpeedScrollBar& bar, QLineEdit&) {
            auto* menu = new QMenu(&bar);
            menu->addAction(QStringLiteral("x"));
            menu->popup(bar.mapToGlobal(QPoint(0, 0)));
            QVERIFY(QTest::qWaitForWindowExposed(menu));
            menu->close();
        });
        QTest::newRow("another window activated") << Ending([](SpeedScrollBar&, QLineEdit&) {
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

        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(70, 8));
        QVERIFY(bar->held());
        end(*bar, *other);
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
};

TAMREL_GUI_TEST_MAIN(SpeedScrollBarTest)
#include "speed_scroll_bar_test.moc"
