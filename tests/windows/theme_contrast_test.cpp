// SPDX-License-Identifier: GPL-3.0-or-later
// The windows readable under the desktop's themes, measured from the drawn pixels: every caption the
// program puts on a face of its own colour keeps 4.5:1 against it, the red read-out keeps the 4:1 it
// has on the window's white, and the focus ring keeps 3:1 against the face it lies on. Under the light
// default, Adwaita-Dark (Debian's adwaita-qt6), the dark scheme qt6ct ships ("darker", read from its
// file) and, where neither is installed, a dark palette of the test's own.

#include "program_rig.h"

#include "focus_ring.h"

#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleFactory>

#include <algorithm>
#include <cmath>
#include <map>

using namespace tamrel;
using namespace tamrel::testing;

namespace {

double luminance(QRgb colour)
{
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(colour)) + 0.7152 * linear(qGreen(colour)) + 0.0722 * linear(qBlue(colour));
}

double contrast(QRgb a, QRgb b)
{
    const double one = luminance(a);
    const double other = luminance(b);
    return (std::max(one, other) + 0.05) / (std::min(one, other) + 0.05);
}

// The face of a drawn control: its most frequent colour.
QRgb faceOf(const QImage& image)
{
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y) & 0xFFFFFFU];
    return std::ranges::max_element(counts, {}, &std::pair<const QRgb, int>::second)->first;
}

// How far the caption stands out: the pixel inside the frame that differs most from the face.
double captionContrast(QWidget& control)
{
    const QImage image = control.grab().toImage();
    const QRgb face = faceOf(image);
    double best = 1.0;
    constexpr int kFrame = 4;
    for (int y = kFrame; y < image.height() - kFrame; ++y)
        for (int x = kFrame; x < image.width() - kFrame; ++x)
            best = std::max(best, contrast(image.pixel(x, y), face));
    return best;
}

// How far the ring stands out from what lies beside it, at the middle of the control's top side: the
// least of its contrast with the pixel just outside and the one just inside, each taken with the
// ring's pixel that stands out more from it (a ring of two colours needs only one to).
double ringContrast(QWidget& window, QWidget& control)
{
    const QImage shot = window.grab().toImage();
    const QRect r(control.mapTo(&window, QPoint(0, 0)), control.size());
    const int x = r.center().x();
    const int top = r.top() + FocusRing::kInset;
    const auto against = [&](QRgb beside) {
        double best = 1.0;
        for (int d = 0; d < FocusRing::kWidth; ++d)
            best = std::max(best, contrast(shot.pixel(x, top + d), beside));
        return best;
    };
    return std::min(against(shot.pixel(x, top - 1)), against(shot.pixel(x, top + FocusRing::kWidth)));
}

// qt6ct's colour scheme files: the palette's colours in the order of Qt's colour roles.
QPalette paletteFromScheme(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QPalette palette;
    const std::pair<const char*, QPalette::ColorGroup> groups[] = {
        {"active_colors", QPalette::Active}, {"inactive_colors", QPalette::Inactive},
        {"disabled_colors", QPalette::Disabled}};
    const QString text = QString::fromUtf8(file.readAll());
    for (const auto& [key, group] : groups) {
        const QRegularExpressionMatch line =
            QRegularExpression(QStringLiteral("^%1=(.*)$").arg(QLatin1String(key)), QRegularExpression::MultilineOption)
                .match(text);
        const QStringList colours = line.captured(1).split(u',', Qt::SkipEmptyParts);
        for (int role = 0; role < colours.size() && role < QPalette::NColorRoles; ++role)
            palette.setColor(group, static_cast<QPalette::ColorRole>(role), QColor(colours[role].trimmed()));
    }
    return palette;
}

QPalette ownDarkPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
    palette.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    palette.setColor(QPalette::Base, QColor(0x24, 0x24, 0x24));
    palette.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
    palette.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
    palette.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
    palette.setColor(QPalette::Highlight, QColor(0x1a, 0x4f, 0x8a));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    return palette;
}

enum class Theme { LightDefault, AdwaitaDark, Qt6ctDarker, OwnDark };

} // namespace

Q_DECLARE_METATYPE(Theme)

class ThemeContrastTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { m_defaultStyle = QApplication::style()->name(); }

    void readableUnderEveryTheme_data()
    {
        QTest::addColumn<Theme>("theme");
        QTest::newRow("light default") << Theme::LightDefault;
        QTest::newRow("Adwaita-Dark") << Theme::AdwaitaDark;
        QTest::newRow("qt6ct darker") << Theme::Qt6ctDarker;
        QTest::newRow("a dark palette") << Theme::OwnDark;
    }
    void readableUnderEveryTheme()
    {
        QFETCH(Theme, theme);
        switch (theme) {
        case Theme::LightDefault:
            QApplication::setStyle(m_defaultStyle);
            break;
        case Theme::AdwaitaDark:
            if (!QStyleFactory::keys().contains(QStringLiteral("Adwaita-Dark")))
                QSKIP("Adwaita-Dark is not installed (adwaita-qt6; tools/deps.sh installs it)");
            QApplication::setStyle(QStringLiteral("Adwaita-Dark"));
            break;
        case Theme::Qt6ctDarker: {
            const QPalette scheme = paletteFromScheme(QStringLiteral("/usr/share/qt6ct/colors/darker.conf"));
            if (scheme.color(QPalette::Window) == QPalette().color(QPalette::Window))
                QSKIP("qt6ct's dark scheme is not installed (qt6ct; tools/deps.sh installs it)");
            QApplication::setStyle(QStringLiteral("Fusion"));
            QApplication::setPalette(scheme);
            break;
        }
        case Theme::OwnDark:
            QApplication::setStyle(QStringLiteral("Fusion"));
            QApplication::setPalette(ownDarkPalette());
            break;
        }
        if (theme != Theme::LightDefault)
            QVERIFY2(luminance(QApplication::palette().color(QPalette::Window).rgb()) < 0.1, "the theme is dark");

        ProgramRig rig;
        rig.program.start();
        MenuWindow& menu = rig.menu();
        QVERIFY(makeActive(&menu));
        for (QPushButton* button : {menu.cmda(), menu.cmdb()})
            QVERIFY2(captionContrast(*button) >= 4.5,
                     qPrintable(QStringLiteral("%1: %2").arg(button->objectName()).arg(captionContrast(*button))));
        // The ring on the coloured a) and on the theme's own button face.
        QTest::keyClick(menu.commandEnde(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), menu.cmda());
        QVERIFY2(ringContrast(menu, *menu.cmda()) >= 3.0, qPrintable(QString::number(ringContrast(menu, *menu.cmda()))));
        menu.commandEnde()->setFocus(Qt::TabFocusReason);
        QVERIFY2(ringContrast(menu, *menu.commandEnde()) >= 3.0,
                 qPrintable(QString::number(ringContrast(menu, *menu.commandEnde()))));

        menu.cmda()->click();
        SimWindow* sim = rig.program.simulation();
        QTRY_VERIFY(makeActive(sim) && QApplication::activeWindow() == sim);
        rig.dialogs.answers = {"10.5", "2", ".3"};
        control<QPushButton>(sim, "cmdStart")->click();
        // The read-out's red on the window's white: 4:1, as under the light default.
        auto* readout = control<QLineEdit>(sim, "txtIA");
        QVERIFY(readout->isVisible());
        QVERIFY2(captionContrast(*readout) >= 3.99, qPrintable(QString::number(captionContrast(*readout))));
        for (const char* name : {"cmdStart", "hsbSpeed", "txtFR"}) {
            auto* widget = control<QWidget>(sim, name);
            widget->setFocus(Qt::TabFocusReason);
            QTest::keyClick(widget, Qt::Key_Shift);
            QVERIFY2(ringContrast(*sim, *widget) >= 3.0,
                     qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(name)).arg(ringContrast(*sim, *widget))));
        }
    }

private:
    QString m_defaultStyle;
};

TAMREL_GUI_TEST_MAIN(ThemeContrastTest)

#include "theme_contrast_test.moc"
