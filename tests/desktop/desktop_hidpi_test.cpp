// SPDX-License-Identifier: GPL-3.0-or-later
// The program on a screen of any device pixel ratio (run at 1 and, with QT_SCALE_FACTOR=2, at 2):
// the canvas keeps its picture at the screen's ratio, a line one unit wide stays one logical pixel of
// pure colour on the canvas and on the screen, and the parameter dialogs stay on the screen.
// The layout in logical pixels is checked by running the window layout test at ratio 2 as well.

#include "desktop_rig.h"

#include <array>

#include <QScreen>

using namespace tamrel;
using namespace tamrel::testing;

namespace {

enum class Scene { Idle, Run };

// A one-unit line of a scene: horizontal at `at` from `from` to `to`, or vertical at `at`.
struct UnitLine {
    bool horizontal;
    double at;
    double from;
    double to;
    QRgb colour;
};

// Checks that the line covers exactly span() device pixels across, all of them in its pure colour,
// with white on either side, along the whole stretch.
QString lineFault(const QImage& picture, const UnitLine& line)
{
    const DeviceGrid g = gridOf(picture);
    const int first = line.horizontal ? g.y(line.at) : g.x(line.at);
    const int begin = line.horizontal ? g.x(line.from) : g.y(line.from);
    const int end = line.horizontal ? g.x(line.to) : g.y(line.to);
    const auto pixel = [&](int along, int across) {
        return line.horizontal ? picture.pixel(along, across) : picture.pixel(across, along);
    };
    for (int along = begin; along <= end; ++along) {
        for (int across = first - 1; across <= first + g.span(); ++across) {
            const bool inside = across >= first && across < first + g.span();
            const QRgb wanted = inside ? line.colour : kWhitePixel;
            if (pixel(along, across) != wanted)
                return QStringLiteral("at %1 across %2: %3, wanted %4")
                    .arg(along)
                    .arg(across)
                    .arg(pixel(along, across), 8, 16)
                    .arg(wanted, 8, 16);
        }
    }
    return {};
}

} // namespace

Q_DECLARE_METATYPE(Scene)
Q_DECLARE_METATYPE(UnitLine)

class DesktopHiDpiTest : public QObject {
    Q_OBJECT

    double m_ratio = 1.0;

private slots:
    void initTestCase()
    {
        installFontSubstitutes();
        m_ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
        // Without this a scale setting that did not take would pass silently at ratio 1.
        const QByteArray expected = qgetenv("TAMREL_TEST_DPR");
        QVERIFY2(!expected.isEmpty(), "run through CTest: TAMREL_TEST_DPR names the expected ratio");
        QCOMPARE(m_ratio, expected.toDouble());
    }

    void canvasPictureIsAtTheScreensRatio()
    {
        DesktopRig rig;
        SimWindow* sim = rig.openMode(0);
        QCOMPARE(sim->size(), QSize(758, 573));
        QCOMPARE(sim->canvas().size(), QSize(758, 573));
        const QImage picture = sim->canvas().picture();
        QCOMPARE(picture.devicePixelRatio(), m_ratio);
        QCOMPARE(picture.size(), QSize(758, 573) * m_ratio);
        const QImage shown = sim->grab().toImage();
        QCOMPARE(shown.devicePixelRatio(), m_ratio);
        QCOMPARE(shown.size(), QSize(758, 573) * m_ratio);
    }

    void unitLinesAreSharp_data()
    {
        QTest::addColumn<Scene>("scene");
        QTest::addColumn<UnitLine>("line");
        // The arrowheads and the labels stay out of the stretches looked at.
        QTest::newRow("idle scene: the cathode's left edge")
            << Scene::Idle << UnitLine{false, 2, 101, 149, qRgb(254, 0, 0)};
        QTest::newRow("idle scene: the collector's top edge")
            << Scene::Idle << UnitLine{true, 100, 631, 634, qRgb(0, 0, 254)};
        QTest::newRow("run scene: the arrow") << Scene::Run << UnitLine{true, 315, 20, 540, qRgb(0, 0, 0)};
    }
    void unitLinesAreSharp()
    {
        QFETCH(Scene, scene);
        QFETCH(UnitLine, line);
        DesktopRig rig;
        SimWindow* sim = rig.openMode(0);
        if (scene == Scene::Run) {
            rig.dialogs.answers = {"10.5", "2", "0"};
            QTest::mouseClick(control<QPushButton>(sim, "cmdStart"), Qt::LeftButton);
            QCOMPARE(sim->controller().phase(), Phase::RunShown);
        }
        const QString inPicture = lineFault(sim->canvas().picture(), line);
        QVERIFY2(inPicture.isEmpty(), qPrintable(inPicture));
        // As painted on the screen, not only as kept.
        const QString onScreen = lineFault(sim->grab().toImage(), line);
        QVERIFY2(onScreen.isEmpty(), qPrintable(onScreen));
    }

    void windowsAreCentredButKeepTheirTitleBarOnTheScreen()
    {
        DesktopRig rig;
        SimWindow* sim = rig.openMode(0);
        const QRect screen = sim->screen()->geometry();
        const QRect frame = sim->frameGeometry();
        // At ratio 2 the offscreen screen is smaller than the window: it opens at the top left.
        for (const auto [start, length, screenStart, screenLength] :
             {std::array{frame.x(), frame.width(), screen.x(), screen.width()},
              std::array{frame.y(), frame.height(), screen.y(), screen.height()}}) {
            if (length <= screenLength)
                QCOMPARE(start, screenStart + (screenLength - length) / 2);
            else
                QCOMPARE(start, screenStart);
        }
    }

    void parameterDialogsStayOnTheScreen()
    {
        DesktopRig rig(true);
        SimWindow* sim = rig.openMode(0);
        ModalAnswerer dialogs;
        dialogs.answers = {QStringLiteral("10.5"), QStringLiteral("2"), QStringLiteral("0")};
        QTest::mouseClick(control<QPushButton>(sim, "cmdStart"), Qt::LeftButton);

        QCOMPARE(dialogs.seen.size(), 3U);
        for (const SeenModal& dialog : dialogs.seen) {
            QCOMPARE(dialog.objectName, QStringLiteral("tamrelInputDialog"));
            QVERIFY2(!dialog.frame.isEmpty() && dialog.available.contains(dialog.frame),
                     qPrintable(QStringLiteral("%1: %2 on %3")
                                    .arg(dialog.title, describe(dialog.frame), describe(dialog.available))));
        }
        QCOMPARE(sim->controller().run().UB, 10.5);
    }
};

TAMREL_GUI_TEST_MAIN(DesktopHiDpiTest)
#include "desktop_hidpi_test.moc"
