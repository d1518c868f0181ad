// SPDX-License-Identifier: GPL-3.0-or-later
// The menu's coloured buttons drawn on their own: the face in its colour inside the style's frame,
// the caption black on it under a dark theme too, the style's own face while pressed, and the focus
// frame a key brings, inside the face in a colour that shows on it.

#include "coloured_button.h"
#include "qt_fonts.h"
#include "test_screen.h"

#include <QStyle>
#include <QCommonStyle>
#include <QProxyStyle>
#include <QPushButton>
#include <QScopeGuard>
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

// A mode button after a plain one in a window of their own, shown, the focus on the plain one.
struct ButtonAfterAnother {
    QWidget window;
    QPushButton* before = new QPushButton(QStringLiteral("vorher"), &window);
    ColouredButton* button;

    ButtonAfterAnother(QStyle& style, QColor face)
        : button(new ColouredButton(QStringLiteral("a) Elektronenlauf"), face, &window))
    {
        for (QWidget* widget : {static_cast<QWidget*>(before), static_cast<QWidget*>(button)}) {
            widget->setStyle(&style);
            widget->setFont(programFont(12));
        }
        before->setGeometry(0, 0, 100, 30);
        button->setGeometry(QRect(QPoint(0, 40), kModeButton));
        window.resize(kModeButton.width(), 80);
        window.show();
        before->setFocus(Qt::OtherFocusReason);
    }

    QImage buttonImage() const { return button->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

// A style that underlines the accelerators only while Alt is held, as a desktop can be set to: like
// Fusion, it draws a focus frame only where the frame's option says that a key moved the focus.
class UnderlinesOnlyWithAlt : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* answer) const override
    {
        return hint == SH_UnderlineShortcut ? 0 : QProxyStyle::styleHint(hint, option, widget, answer);
    }
};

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

    // Reached by a key, the button shows the style's focus frame where the style puts it: inside the
    // face, clear of the button's own frame and of what it stands on, in a colour picked against the
    // face, so it shows on every face under every theme. The Windows style dots it in the face's
    // opposite colour; the plain common style (the base of many desktops' styles) draws it black on a
    // light ground and in the theme's text colour (light under a dark theme) where it is not told the
    // ground. Both draw their bevel the same with focus and without (Fusion's outline takes the focus
    // colour).
    void aKeyShowsTheFocusFrameInsideTheFace_data()
    {
        QTest::addColumn<QString>("styleName");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("frame");
        QTest::newRow("Windows") << QStringLiteral("Windows") << false << QColor(0, 63, 63);
        QTest::newRow("common style, dark theme") << QString() << true << QColor(Qt::black);
    }

    void aKeyShowsTheFocusFrameInsideTheFace()
    {
        QFETCH(QString, styleName);
        QFETCH(bool, dark);
        QFETCH(QColor, frame);
        std::unique_ptr<QStyle> style(styleName.isEmpty() ? new QCommonStyle : QStyleFactory::create(styleName));
        QVERIFY(style);
        const QPalette theme = QApplication::palette();
        if (dark)
            QApplication::setPalette(darkTheme());
        const auto restoreTheme = qScopeGuard([&theme] { QApplication::setPalette(theme); });
        ButtonAfterAnother shown(*style, QColor(255, 192, 192));
        QVERIFY(QTest::qWaitForWindowActive(&shown.window));
        const QImage unfocused = shown.buttonImage();
        QTest::keyClick(shown.before, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), shown.button);
        const QImage focused = shown.buttonImage();

        int changed = 0;
        for (int y = 0; y < focused.height(); ++y) {
            for (int x = 0; x < focused.width(); ++x) {
                if (focused.pixel(x, y) == unfocused.pixel(x, y))
                    continue;
                ++changed;
                const bool inside = x >= 2 && y >= 2 && x < focused.width() - 2 && y < focused.height() - 2;
                QVERIFY2(inside, qPrintable(QStringLiteral("the focus frame at %1,%2").arg(x).arg(y)));
                QCOMPARE(QColor(focused.pixel(x, y)), frame);
            }
        }
        QVERIFY2(changed > 0, "no focus frame");
    }

    // Clicked, the button takes the focus without a frame where the style shows one only for a key:
    // the frame's option must carry how the focus came, which it assumes to be a key until told.
    void aClickLeavesNoFocusFrame_data()
    {
        QTest::addColumn<QString>("styleName");
        QTest::newRow("Fusion") << QStringLiteral("Fusion");
        QTest::newRow("Windows, underlines only with Alt") << QStringLiteral("Windows");
    }

    void aClickLeavesNoFocusFrame()
    {
        QFETCH(QString, styleName);
        std::unique_ptr<QStyle> style(QStyleFactory::create(styleName));
        QVERIFY(style);
        if (styleName == QLatin1String("Windows"))
            style.reset(new UnderlinesOnlyWithAlt(style.release()));
        ButtonAfterAnother shown(*style, QColor(255, 192, 192));
        QVERIFY(QTest::qWaitForWindowActive(&shown.window));
        const QImage unfocused = shown.buttonImage();
        QTest::mouseClick(shown.button, Qt::LeftButton, {}, QPoint(20, kModeButton.height() / 2));
        QCOMPARE(QApplication::focusWidget(), shown.button);
        const QImage clicked = shown.buttonImage();

        // Inside the face, where a focus frame would lie, nothing changed.
        for (int y = 2; y < clicked.height() - 2; ++y)
            for (int x = 2; x < clicked.width() - 2; ++x)
                QVERIFY2(clicked.pixel(x, y) == unfocused.pixel(x, y),
                         qPrintable(QStringLiteral("a focus frame at %1,%2 after a click").arg(x).arg(y)));
    }

    // Pressed, the button shows the style's own pressed face instead of its colour: the style's
    // darker shade of that colour, not of the theme's grey buttons.
    void pressedTheStylesFaceShows()
    {
        std::unique_ptr<QStyle> style(QStyleFactory::create(QStringLiteral("Fusion")));
        const QColor face(255, 192, 192);
        ColouredButton button(QStringLiteral("a) Elektronenlauf"), face);
        button.setDown(true);
        const QImage image = drawn(button, *style);

        const QColor pressed(image.pixel(6, image.height() / 2));
        QVERIFY(pressed != face);
        QVERIFY2(pressed.red() < face.red() && pressed.red() - pressed.green() >= 30,
                 qPrintable(QStringLiteral("pressed face %1").arg(pressed.name())));
    }
};

TAMREL_GUI_TEST_MAIN(ColouredButtonTest)
#include "coloured_button_test.moc"
