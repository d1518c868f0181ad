// SPDX-License-Identifier: GPL-3.0-or-later
// The canvas's dirty region on its own: the rectangles drawn since the last flush, gathered into the
// one rectangle that covers them all, and empty again once taken.

#include "canvas_dirty_region.h"

#include <QTest>

#include <vector>

using namespace tamrel;

Q_DECLARE_METATYPE(std::vector<QRect>)

class CanvasDirtyRegionTest : public QObject {
    Q_OBJECT

private slots:
    void coversEverythingDrawnSinceTheLastFlush_data()
    {
        QTest::addColumn<std::vector<QRect>>("drawn");
        QTest::addColumn<QRect>("repainted");
        QTest::newRow("nothing") << std::vector<QRect>{} << QRect();
        QTest::newRow("one point") << std::vector<QRect>{QRect(5, 7, 1, 1)} << QRect(5, 7, 1, 1);
        QTest::newRow("a later one to the right and below")
            << std::vector<QRect>{QRect(10, 20, 4, 3), QRect(30, 50, 2, 6)} << QRect(QPoint(10, 20), QPoint(31, 55));
        QTest::newRow("a later one to the left and above")
            << std::vector<QRect>{QRect(30, 50, 2, 6), QRect(10, 20, 4, 3)} << QRect(QPoint(10, 20), QPoint(31, 55));
        // Wide and flat, then narrow and tall: the cover takes its width from one and its height from
        // the other.
        QTest::newRow("crossing") << std::vector<QRect>{QRect(0, 40, 100, 2), QRect(60, 0, 3, 90)}
                                  << QRect(QPoint(0, 0), QPoint(99, 89));
        QTest::newRow("inside the first")
            << std::vector<QRect>{QRect(0, 0, 50, 50), QRect(10, 10, 5, 5)} << QRect(0, 0, 50, 50);
        QTest::newRow("an empty one changes nothing")
            << std::vector<QRect>{QRect(3, 4, 5, 6), QRect(200, 300, 0, 0)} << QRect(3, 4, 5, 6);
    }
    void coversEverythingDrawnSinceTheLastFlush()
    {
        QFETCH(std::vector<QRect>, drawn);
        QFETCH(QRect, repainted);
        DirtyRegion region;
        for (const QRect& r : drawn)
            region.add(r);
        QCOMPARE(region.take(), repainted);
        QCOMPARE(region.take(), QRect());
        // What comes after a flush starts a cover of its own.
        region.add(QRect(1, 2, 3, 4));
        QCOMPARE(region.take(), QRect(1, 2, 3, 4));
    }
};

QTEST_APPLESS_MAIN(CanvasDirtyRegionTest)
#include "canvas_dirty_region_test.moc"
