// SPDX-License-Identifier: GPL-3.0-or-later
// The menu's coloured buttons drawn on their own: the face in its colour inside the style's frame,
// the caption black on it under a dark theme too, and the style's own face while pressed.

#include "coloured_button.h"
#include "qt_fonts.h"
#include "test_screen.h"

#include <QStyle>
#include <QStyleFactory>
#include <QTest>

#include <memory>

using namespace tamrel;
using namespace tamrel::testing;

namespace {

// The size of cmda in the menu: 6855 x 495 twips.
const QSize kModeButton(457, 33);

// A dark theme's buttons: a dark face with a light caption.
QPalette darkTheme()
{
    QPalette pal;
    pal.setColor(QPalette::Button, QColor(40, 40, 40));
    pal.setColor(QPalette::ButtonText, QColor(240, 240, 240));
    pal.setColor(QPalette::Window, QColor(30, 30, 30));
    pal.setColor(QPalette::WindowText, QColor(240, 240, 240));
    return pal;
}

QImage drawn(ColouredButton& button, QStyle& style)
{
    button.setStyle(&style);
    button.setFont(programFont(12));
    button.resize(kModeButton);
    return button.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class ColouredButtonTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutes(); }

    void theFaceShowsItsColourInsideTheFrameWithABlackCaption_data()
    {
        QTest::addColumn<QColor>("face");
        QTest::addColumn<bool>("dark");
        QTest::newRow("light red") << QColor(255, 192, 192) << false;
        QTest::newRow("light yellow") << QColor(255, 255, 192) << false;
        QTest::newRow("light red under a dark theme") << QColor(255, 192, 192) << true;
    }

    void theFaceShowsItsColourInsideTheFrameWithABlackCaption()
    {
        QFETCH(QColor, face);
        QFETCH(bool, dark);
        const QPalette before = QApplication::palette();
        if (dark)
            QApplication::setPalette(darkTheme());
        std::unique_ptr<QStyle> style(QStyleFactory::create(QStringLiteral("Fusion")));
        ColouredButton button(QStringLiteral("a) Elektronenlauf"), face);
        const QImage image = drawn(button, *style);
        QApplication::setPalette(before);

        // The face: near the left end, clear of the centred caption.
        const int middle = image.height() / 2;
        QCOMPARE(QColor(image.pixel(6, middle)), face);
        QCOMPARE(QColor(image.pixel(image.width() - 7, middle)), face);
        // The style's frame around it, neither the face nor the background it stands on.
        for (const QPoint edge : {QPoint(0, middle), QPoint(image.width() / 3, 0)}) {
            const QColor at(image.pixel(edge));
            QVERIFY(at != face);
            QVERIFY(at != button.palette().color(QPalette::Window));
        }
        // The caption's ink (inside the frame) is black.
        int darkest = 255;
        for (int y = 6; y < image.height() - 6; ++y)
            for (int x = image.width() / 4; x < image.width() * 3 / 4; ++x)
                darkest = std::min(darkest, qGray(image.pixel(x, y)));
        QVERIFY2(darkest < 40, qPrintable(QStringLiteral("darkest caption pixel %1").arg(darkest)));
    }

    // Pressed, the button shows the style's own pressed face instead of its colour.
    void pressedTheStylesFaceShows()
    {
        std::unique_ptr<QStyle> style(QStyleFactory::create(QStringLiteral("Fusion")));
        const QColor face(255, 192, 192);
        ColouredButton button(QStringLiteral("a) Elektronenlauf"), face);
        button.setDown(true);
        const QImage image = drawn(button, *style);

        QVERIFY(QColor(image.pixel(6, image.height() / 2)) != face);
    }
};

TAMREL_GUI_TEST_MAIN(ColouredButtonTest)
#include "coloured_button_test.moc"
