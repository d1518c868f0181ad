// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt canvas, pixel by pixel. Runs once at the screen's own ratio and once with QT_SCALE_FACTOR=2;
// every expected pixel is computed from the picture's device pixel ratio.

#include "image_helpers.h"
#include "on_screen.h"
#include "qt_canvas.h"
#include "qt_services.h"
#include "test_screen.h"
#include "unit_mapping.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPaintEvent>
#include <QScreen>
#include <QTest>

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

using namespace tamrel;
using namespace tamrel::testing;

namespace {

QRgb rgbOf(Colour c) { return qRgb(c.r, c.g, c.b); }

double secondsNow()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Records the rectangles the canvas repaints.
class PaintSpy : public QObject {
public:
    QList<QRect> rects;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            rects << static_cast<QPaintEvent*>(event)->rect();
        return false;
    }
};

} // namespace

class QtCanvasTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        installFontSubstitutes();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void cleanup() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void pictureIsAtTheScreensRatio()
    {
        QtCanvas canvas;
        const QImage picture = canvas.picture();
        const double ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
        QCOMPARE(picture.devicePixelRatio(), ratio);
        QCOMPARE(picture.size(), QSize(std::lround(758 * ratio), std::lround(573 * ratio)));
        // The second run asks for ratio 2; without this a broken scale setting would pass silently.
        if (const QByteArray expected = qgetenv("TAMREL_TEST_DPR"); !expected.isEmpty())
            QCOMPARE(ratio, expected.toDouble());
        QCOMPARE(countNonWhite(picture), 0);
    }

    void pointIsOneLogicalPixel()
    {
        QtCanvas canvas;
        canvas.drawPoint(100, 200, kBlue);
        const QImage picture = canvas.picture();
        const DeviceGrid g = gridOf(picture);
        const QRect expected(g.x(100), g.y(200), g.span(), g.span());
        QCOMPARE(inkBounds(picture), expected);
        QCOMPARE(picture.pixel(expected.bottomRight()), rgbOf(kBlue));
        QCOMPARE(picture.pixel(expected.topLeft()), rgbOf(kBlue));
    }

    // A one-unit line is one logical pixel thick in pure colour: no smear into grey neighbours.
    void horizontalLineIsCrisp()
    {
        QtCanvas canvas;
        canvas.drawLine(4, 315, 552, 315);
        const QImage picture = canvas.picture();
        const DeviceGrid g = gridOf(picture);
        QCOMPARE(inkBounds(picture), QRect(QPoint(g.x(4), g.y(315)),
                                           QPoint(g.x(552) + g.span() - 1, g.y(315) + g.span() - 1)));
        for (int x = g.x(4); x < g.x(552) + g.span(); ++x)
            for (int dy = 0; dy < g.span(); ++dy)
                QCOMPARE(picture.pixel(x, g.y(315) + dy), rgbOf(kBlack));
    }

    void boxIsOutlinedBetweenItsCorners()
    {
        QtCanvas canvas;
        canvas.drawBox(20, 10, 10, 30, kRed); // corners in either order
        const QImage picture = canvas.picture();
        const DeviceGrid g = gridOf(picture);
        const QRect outer(QPoint(g.x(10), g.y(10)), QPoint(g.x(20) + g.span() - 1, g.y(30) + g.span() - 1));
        QCOMPARE(inkBounds(picture), outer);
        for (const QPoint corner : {outer.topLeft(), outer.topRight(), outer.bottomLeft(), outer.bottomRight()})
            QCOMPARE(picture.pixel(corner), rgbOf(kRed));
        QCOMPARE(picture.pixel(outer.center()), qRgb(255, 255, 255));
    }

    // The canvas's far edges are on it: the collector's box reaches x = 640, and its right side, like
    // a bottom side at y = 400 or a point in the far corner, shows in the last logical pixel.
    void farEdgesAreInThePicture()
    {
        QtCanvas boxed;
        boxed.drawBox(634, 300, 640, 400, kRed);
        const QImage picture = boxed.picture();
        const QRect ink = inkBounds(picture);
        QCOMPARE(ink.right(), picture.width() - 1);
        QCOMPARE(ink.bottom(), picture.height() - 1);
        QCOMPARE(picture.pixel(ink.bottomRight()), rgbOf(kRed));
        QCOMPARE(picture.pixel(ink.right(), ink.center().y()), rgbOf(kRed));

        QtCanvas cornered;
        cornered.drawPoint(640, 400, kBlue);
        const int span = gridOf(picture).span();
        QCOMPARE(inkBounds(cornered.picture()),
                 QRect(picture.width() - span, picture.height() - span, span, span));
    }

    // The radius is in horizontal units on both axes, so the circle is round on the screen.
    void circleIsRound()
    {
        QtCanvas canvas;
        canvas.drawCircle(300, 150, 10, kRed);
        const QImage picture = canvas.picture();
        const DeviceGrid g = gridOf(picture);
        const QRect ink = inkBounds(picture);
        const double diameter = 2 * UnitMapping::exactX(10) * g.ratio + g.span();
        QVERIFY2(std::abs(ink.width() - diameter) <= 1.5, qPrintable(QString::number(ink.width())));
        QVERIFY2(std::abs(ink.height() - diameter) <= 1.5, qPrintable(QString::number(ink.height())));
        QVERIFY(std::abs(ink.center().x() - g.x(300)) <= 1);
        QVERIFY(std::abs(ink.center().y() - g.y(150)) <= 1);
        QCOMPARE(picture.pixel(g.x(300), g.y(150)), qRgb(255, 255, 255));
        QCOMPARE(picture.pixel(ink.left(), ink.center().y()), rgbOf(kRed));
    }

    // Points and circles are copied from the painter's first drawing of each shape. Wherever they
    // land, partly off the picture too, they cover exactly the pixels the painter itself covers; on
    // one picture, circles of several sizes each keep their own.
    void shapesCoverWhatThePainterCovers_data()
    {
        QTest::addColumn<QList<double>>("radii"); // 0: points; the places take them in turn
        QTest::newRow("points") << QList<double>{0.0};
        QTest::newRow("intro circles") << QList<double>{1.0};
        QTest::newRow("grid circles") << QList<double>{2.0};
        QTest::newRow("collision circles") << QList<double>{4.0};
        QTest::newRow("large circles") << QList<double>{10.0};
        QTest::newRow("circles of several sizes") << QList<double>{1.0, 4.0, 2.0, 10.0};
    }
    void shapesCoverWhatThePainterCovers()
    {
        QFETCH(QList<double>, radii);
        const QPointF places[] = {{300, 150}, {4.3, 20}, {633.7, 284.9}, {550, 116}, {0, 0}, {639.6, 399.8},
                                  {-1, 200}, {300.4, 150.2}};
        const auto radiusAt = [&](std::size_t i) { return radii[qsizetype(i % std::size_t(radii.size()))]; };
        QtCanvas canvas;
        QImage expected = canvas.picture();
        {
            QPainter p(&expected);
            p.setRenderHint(QPainter::Antialiasing, false);
            p.setPen(QPen(QColor(rgbOf(kRed)), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            const DeviceGrid g = gridOf(expected);
            for (std::size_t i = 0; i < std::size(places); ++i) {
                const QPointF& at = places[i];
                const QPointF snapped(g.x(at.x()) / g.ratio, g.y(at.y()) / g.ratio);
                const double r = UnitMapping::exactX(radiusAt(i));
                if (radiusAt(i) == 0)
                    p.fillRect(QRectF(snapped, QSizeF(1, 1)), QColor(rgbOf(kRed)));
                else
                    p.drawEllipse(snapped + QPointF(0.5, 0.5), r, r);
            }
        }
        for (std::size_t i = 0; i < std::size(places); ++i) {
            if (radiusAt(i) == 0)
                canvas.drawPoint(places[i].x(), places[i].y(), kRed);
            else
                canvas.drawCircle(places[i].x(), places[i].y(), radiusAt(i), kRed);
        }
        QCOMPARE(canvas.picture(), expected);
    }

    // Later drawing covers earlier drawing, however each shape reaches the pixels: the same drawing
    // comes out the same when the picture is looked at after every step.
    void laterDrawingCoversEarlier()
    {
        const std::function<void(Canvas&)> steps[] = {
            [](Canvas& c) {
                for (int i = 0; i < 300; ++i) // a run's worth of a row
                    c.drawPoint(100 + i * 0.5, 200 + (i % 3), kBlue);
            },
            [](Canvas& c) { c.drawLine(90, 201, 200, 201); },
            [](Canvas& c) {
                for (int i = 0; i < 40; ++i)
                    c.drawPoint(120 + i, 201, kRed);
            },
            [](Canvas& c) { c.drawCircle(130, 201, 4, kBlue); },
            [](Canvas& c) { c.drawPoint(130 + 4, 201, kRed); },
            [](Canvas& c) { c.drawBox(140, 195, 150, 205, kBlack); },
            [](Canvas& c) { printAt(c, 150, 196, "Ia"); },
            [](Canvas& c) { c.drawPoint(152, 198, kBlue); },
            [](Canvas& c) { c.captureBackground(); },
            [](Canvas& c) { c.drawPoint(300, 300, kRed); },
            [](Canvas& c) { c.clear(); },
            [](Canvas& c) { c.drawPoint(301, 300, kRed); },
        };
        QtCanvas straight;
        QtCanvas watched;
        for (const auto& step : steps) {
            step(straight);
            step(watched);
            watched.picture();
        }
        const QImage picture = straight.picture();
        QCOMPARE(picture, watched.picture());
        QVERIFY(countNonWhite(picture) > 300);
    }

    // A picture handed out shows the canvas as it was then, not what is drawn after.
    void aPictureKeepsWhatItShowed()
    {
        QtCanvas canvas;
        canvas.drawPoint(100, 100, kBlue);
        const QImage before = canvas.picture();
        const QImage copy = before.copy();
        canvas.drawPoint(200, 200, kBlue);
        canvas.drawCircle(300, 150, 4, kRed);
        QCOMPARE(before, copy);
        QVERIFY(canvas.picture() != before);
    }

    void clearShowsTheBackground()
    {
        QtCanvas canvas;
        canvas.drawPoint(10, 10, kRed);
        canvas.captureBackground();
        const QImage captured = canvas.picture();
        canvas.drawPoint(20, 20, kBlue);
        canvas.clear();
        QCOMPARE(canvas.picture(), captured);

        canvas.useBlankBackground();
        canvas.clear();
        QCOMPARE(countNonWhite(canvas.picture()), 0);
    }

    void clearMovesThePositionHome()
    {
        QtCanvas moved;
        moved.setCurrentPosition(200, 200);
        moved.clear();
        moved.print({PrintItem::textItem("Ab")}, LineEnd::NewLine);
        QtCanvas home;
        home.print({PrintItem::textItem("Ab")}, LineEnd::NewLine);
        QCOMPARE(moved.picture(), home.picture());
    }

    void numberItemsUseTheLocalesSeparator_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("written");
        QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << " 10,5 ";
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << " 10.5 ";
    }
    void numberItemsUseTheLocalesSeparator()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, written);
        QLocale::setDefault(locale);
        QtCanvas number;
        printAt(number, 100, 100, {PrintItem::numberItem(10.5)});
        QtCanvas text;
        printAt(text, 100, 100, written.toStdString());
        QtCanvas other;
        printAt(other, 100, 100, written.contains(u',') ? " 10.5 " : " 10,5 ");
        QCOMPARE(number.picture(), text.picture());
        QVERIFY(number.picture() != other.picture());
    }

    // Text hangs below its position (top left corner), in the fore colour, and covers only its glyphs.
    void textHangsFromItsPosition()
    {
        QtCanvas canvas;
        canvas.setFontSize(12);
        canvas.setForeColour(kRed);
        printAt(canvas, 100, 100, "Hg");
        const QImage picture = canvas.picture();
        const DeviceGrid g = gridOf(picture);
        const QRect ink = inkBounds(picture);
        const double lineHeight = QFontMetricsF(programFont(12)).height() * g.ratio;
        QVERIFY(ink.top() >= g.y(100) - 1);
        QVERIFY(ink.bottom() <= g.y(100) + lineHeight + 1);
        QVERIFY(ink.left() >= g.x(100) - 1 && ink.left() <= g.x(100) + 3 * g.ratio);
        for (int y = ink.top(); y <= ink.bottom(); ++y)
            for (int x = ink.left(); x <= ink.right(); ++x) {
                const QRgb p = picture.pixel(x, y);
                QVERIFY(qRed(p) >= qGreen(p) && qGreen(p) == qBlue(p));
            }

        QtCanvas lined;
        lined.drawLine(0, 105, 300, 105);
        const QImage before = lined.picture();
        printAt(lined, 100, 100, "   ");
        QCOMPARE(lined.picture(), before);
    }

    // "Ug=", UG and "V" continue one another; a statement that ends the line sends the next one to
    // the left edge one text line lower.
    void statementsContinueOrEndTheLine()
    {
        QtCanvas canvas;
        canvas.setFontSize(12);
        printAt(canvas, 400, 320, "Ug=", LineEnd::Stay);
        canvas.print({PrintItem::numberItem(2)}, LineEnd::Stay);
        canvas.print({PrintItem::textItem("V")}, LineEnd::NewLine);
        canvas.print({PrintItem::textItem("next")}, LineEnd::NewLine);

        QtCanvas placed;
        placed.setFontSize(12);
        const QFontMetricsF fm(programFont(12));
        double x = 400;
        printAt(placed, x, 320, "Ug=");
        x += UnitMapping::toUnitsX(fm.horizontalAdvance(QStringLiteral("Ug=")));
        printAt(placed, x, 320, " 2 ");
        x += UnitMapping::toUnitsX(fm.horizontalAdvance(QStringLiteral(" 2 ")));
        printAt(placed, x, 320, "V");
        printAt(placed, 0, 320 + UnitMapping::toUnitsY(fm.lineSpacing()), "next");

        QCOMPARE(canvas.picture(), placed.picture());
    }

    // Drawing outside any pump still reaches the screen, as one repaint of the changed part only.
    void drawingIsRepaintedOnceAndLocally()
    {
        QtCanvas canvas;
        canvas.show();
        QVERIFY(QTest::qWaitForWindowExposed(&canvas));
        PaintSpy spy;
        canvas.installEventFilter(&spy);
        QCoreApplication::processEvents();
        spy.rects.clear();

        canvas.drawPoint(100, 100, kBlue);
        canvas.drawPoint(110, 104, kBlue);
        canvas.drawCircle(120, 100, 4, kRed);
        QTRY_VERIFY(!spy.rects.isEmpty());
        QCoreApplication::processEvents();
        QCOMPARE(spy.rects.size(), 1);
        const QRect painted = spy.rects.first();
        const QPoint first(118, 143);   // (100, 100) in logical pixels
        const QPoint second(130, 149);  // (110, 104)
        const QRect circle(137, 138, 12, 12);
        QVERIFY(painted.contains(first) && painted.contains(second) && painted.contains(circle));
        QVERIFY(painted.width() < 100 && painted.height() < 50);

        const QImage shown = canvas.grab().toImage();
        const DeviceGrid g = gridOf(shown);
        QCOMPARE(shown.pixel(g.x(100), g.y(100)), rgbOf(kBlue));

        // Points alone, as most of a run: the repaint spans every one of them and little else.
        spy.rects.clear();
        const QPointF points[] = {{300, 200}, {250, 210}, {320, 190}, {280, 230}};
        for (const QPointF& at : points)
            canvas.drawPoint(at.x(), at.y(), kRed);
        QTRY_VERIFY(!spy.rects.isEmpty());
        QCoreApplication::processEvents();
        QCOMPARE(spy.rects.size(), 1);
        const QRectF spanned = QRectF(UnitMapping::exactX(250), UnitMapping::exactY(190),
                                      UnitMapping::exactX(70), UnitMapping::exactY(40));
        QVERIFY2(spy.rects.first().contains(spanned.toAlignedRect().adjusted(0, 0, 1, 1)),
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(spy.rects.first().x()).arg(spy.rects.first().y())
                                .arg(spy.rects.first().width()).arg(spy.rects.first().height())));
        QVERIFY(spy.rects.first().width() < 90 && spy.rects.first().height() < 65);
    }

    // A run pumps far more often than the display shows frames. The canvas goes to the screen once a
    // frame at most, and after every flush what was drawn a frame before it is on the screen: a point
    // is seen no more than a frame after it was due.
    void drawingReachesTheScreenOnceAFrame()
    {
        QtCanvas canvas;
        canvas.show();
        QVERIFY(QTest::qWaitForWindowExposed(&canvas));
        QCoreApplication::processEvents();
        const double hz = canvas.screen()->refreshRate();
        QVERIFY2(hz >= 20 && hz <= 1000, "the platform's refresh rate is one the canvas takes as it is");
        const double frame = 1.0 / hz;
        PaintSpy spy;
        canvas.installEventFilter(&spy);

        struct Drawn {
            QPointF at;
            double seconds;
        };
        std::vector<Drawn> drawn;
        const double start = secondsNow();
        for (int i = 0; i < 240; ++i) {
            const QPointF at(20 + (i % 60) * 10, 20 + (i / 60) * 10);
            canvas.drawPoint(at.x(), at.y(), kBlue);
            drawn.push_back({at, secondsNow()});
            // About a step of a fast run.
            std::this_thread::sleep_for(std::chrono::microseconds(700));
            const double flushedAt = secondsNow();
            canvas.flush();
            QCoreApplication::processEvents();
            const QImage shown = onScreen(canvas);
            const DeviceGrid g = gridOf(shown);
            for (const Drawn& d : drawn)
                if (d.seconds <= flushedAt - frame)
                    QVERIFY2(shown.pixel(g.x(d.at.x()), g.y(d.at.y())) == rgbOf(kBlue),
                             qPrintable(QStringLiteral("the point at %1, %2 drawn %3 ms before the flush")
                                            .arg(d.at.x()).arg(d.at.y()).arg((flushedAt - d.seconds) * 1e3)));
        }
        const double frames = (secondsNow() - start) / frame;
        QVERIFY2(spy.rects.size() <= frames + 2,
                 qPrintable(QStringLiteral("%1 repaints in %2 frames").arg(spy.rects.size()).arg(frames)));

        // At once, without the event loop: the whole picture, pixel for pixel.
        canvas.drawCircle(300, 300, 4, kRed);
        canvas.showNow();
        QVERIFY(showsPicture(onScreen(canvas), canvas.picture()));

        // Drawing left for the next frame reaches the screen with no flush after it.
        canvas.drawPoint(400, 300, kRed);
        canvas.flush();
        QTRY_VERIFY(showsPicture(onScreen(canvas), canvas.picture()));
    }
};

TAMREL_GUI_TEST_MAIN(QtCanvasTest)
#include "qt_canvas_test.moc"
