// SPDX-License-Identifier: GPL-3.0-or-later
// The tall leave button of the simulation window, drawn: a button face with its caption wrapped into
// lines inside it, and the mnemonic underlined where the style shows mnemonics.

#include "image_helpers.h"
#include "qt_fonts.h"
#include "shown_text.h"
#include "test_screen.h"
#include "wrapping_button.h"

#include <QProxyStyle>
#include <QPushButton>

#include <algorithm>
#include <vector>

using namespace tamrel;
using namespace tamrel::testing;

namespace {

// The size of cmdNeu in the window: 81.90 x 48.87 canvas units.
const QSize kLeaveButton(97, 70);

// Whether the style underlines mnemonics all the time, or only while Alt is held (as some desktops'
// styles do).
class MnemonicStyle final : public QProxyStyle {
public:
    explicit MnemonicStyle(bool underline) : QProxyStyle(QStringLiteral("Fusion")), m_underline(underline) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override
    {
        if (hint == SH_UnderlineShortcut)
            return m_underline ? 1 : 0;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }

private:
    bool m_underline;
};

QImage drawn(QAbstractButton& button, QStyle& style)
{
    button.setStyle(&style);
    button.setFont(programFont(9.75));
    button.resize(kLeaveButton);
    return button.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QImage drawnWrapping(const QString& caption, QStyle& style)
{
    WrappingButton button(caption);
    return drawn(button, style);
}

bool isInk(QRgb c) { return qGray(c) < 100; }

// The runs of rows that hold ink, top to bottom: one per line of text.
std::vector<std::pair<int, int>> inkBands(const QImage& image)
{
    std::vector<std::pair<int, int>> bands;
    bool inside = false;
    for (int y = 0; y < image.height(); ++y) {
        bool ink = false;
        for (int x = 4; x < image.width() - 4 && !ink; ++x)
            ink = isInk(image.pixel(x, y));
        if (ink && !inside)
            bands.push_back({y, y});
        if (ink)
            bands.back().second = y;
        inside = ink;
    }
    return bands;
}

} // namespace

class WrappingButtonTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutes(); }

    // The caption in three lines, each within the face, drawn on the face a plain button of the same
    // style has.
    void theCaptionWrapsOnTheButtonsFace()
    {
        MnemonicStyle style(true);
        const QImage image = drawnWrapping(qtext(texts::controls::kLeave), style);
        const auto bands = inkBands(image);
        // Lines of text; the underline of the mnemonic is a band of its own, one pixel high.
        const auto lines = std::count_if(bands.begin(), bands.end(), [](auto b) { return b.second - b.first > 2; });
        QCOMPARE(lines, 3);
        // No line runs into the face's edges, as the caption would in one line.
        const QRect ink = boundsOf(image, isInk);
        QVERIFY2(ink.left() > 6 && ink.right() < image.width() - 7, qPrintable(describe(ink)));

        QPushButton plain;
        const QImage face = drawn(plain, style);
        // Left of the text and right of it, half way down: the face, not what lies under the button.
        for (const QPoint at : {QPoint(4, image.height() / 2), QPoint(image.width() - 5, image.height() / 2)})
            QCOMPARE(image.pixel(at), face.pixel(at));
    }

    // With mnemonics shown, "&Untermenü" has its U underlined; with them hidden, the caption looks as
    // if it had no mark at all.
    void theMnemonicIsUnderlinedWhereTheStyleShowsIt_data()
    {
        QTest::addColumn<bool>("underline");
        QTest::newRow("shown") << true;
        QTest::newRow("hidden until Alt") << false;
    }
    void theMnemonicIsUnderlinedWhereTheStyleShowsIt()
    {
        QFETCH(bool, underline);
        MnemonicStyle style(underline);
        const QString caption = qtext(texts::controls::kLeave);
        QString unmarked = caption;
        unmarked.remove(u'&');
        const QImage marked = drawnWrapping(caption, style);
        const QImage plain = drawnWrapping(unmarked, style);
        QCOMPARE(marked != plain, underline);
        if (underline) {
            // The underline lies under the first line only.
            const QRect changed = differences(marked, plain);
            QVERIFY2(changed.bottom() < inkBands(plain).at(1).first, qPrintable(describe(changed)));
        }
    }
};

TAMREL_GUI_TEST_MAIN(WrappingButtonTest)
#include "wrapping_button_test.moc"
