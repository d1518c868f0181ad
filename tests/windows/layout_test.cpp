// SPDX-License-Identifier: GPL-3.0-or-later
// The two windows as laid out: every caption and text, every control's place and font, the look of
// the coloured controls, the keyboard order, and the backdrop's gradient.

#include "expected_layout.h"
#include "program_rig.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTextEdit>

using namespace tamrel;
using namespace tamrel::testing;

namespace {

// Gives the text a user would read on a widget of any kind used here. The four classes do not
// derive from one another, so the order of the casts is free. A widget of another kind falls
// through to its window title, which is how the rows for a window's caption work.
QString textOf(QWidget* widget)
{
    // The cast goes to the common base of Qt's buttons, so a push button needs no case of its own.
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text();
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    if (auto* line = qobject_cast<QLineEdit*>(widget))
        return line->text();
    if (auto* edit = qobject_cast<QTextEdit*>(widget))
        return edit->toPlainText();
    return widget->windowTitle();
}

// The controls a Tab reaches, in order, starting at first.
QStringList tabChain(QWidget* window, QWidget* first)
{
    // Follows Qt's focus chain and keeps the names of the widgets that Tab would stop at. The
    // chain is a ring holding labels, the canvas and hidden widgets too, so the filter below
    // decides what counts.
    QStringList names;
    QWidget* widget = first;
    // The test comes after the step, because widget equals first at the start and a plain while
    // loop would end at once. The limit of 50 names is a second way out of the walk.
    do {
        // Visibility is asked relative to the window, so the chain of the menu can be read while
        // the menu itself is hidden.
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(window) && widget->isEnabled())
            names << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget != first && names.size() < 50);
    return names;
}

} // namespace

// All tests here share one rig and one simulation window, unlike tests that build a rig each. A
// test that changes a control has to put it back, since another test may rely on the first state.
class LayoutTest : public QObject {
    Q_OBJECT

private:
    // Owned by this class: made in initTestCase once the font substitutes are in place, deleted in
    // cleanupTestCase.
    ProgramRig* m_rig = nullptr;
    // Borrowed from the rig and not deleted here. It stays the same window for all tests, as none
    // of them leaves it.
    SimWindow* m_sim = nullptr;

    QWidget* windowNamed(const QString& name)
    {
        // The cast gives both branches the type QWidget*. A name other than the menu's yields the
        // simulation window, so textsAreExact compares the object name before it goes on.
        return name == QLatin1String("frmTamrel3") ? static_cast<QWidget*>(&m_rig->menu()) : m_sim;
    }

private slots:
    void initTestCase()
    {
        // Has to come before the rig, so that the windows are built with MS Sans Serif already
        // mapped to the font that placesAndFonts expects.
        installFontSubstitutes();
        m_rig = new ProgramRig;
        m_rig->program.start();
        // The menu object lives on while hidden, so both windows can be looked at.
        m_sim = m_rig->openMode(0);
    }
    void cleanupTestCase() { delete m_rig; }

    void textsAreExact_data()
    {
        // The values of a row are streamed in the order and with the types of these columns, and
        // QFETCH later finds them by name.
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control"); // empty: the window's caption
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("visible");

        // Makes one row, turning the expected text into its shown form with shownLines. A control
        // counts as visible unless the row says otherwise.
        const auto row = [](const char* name, const char* window, const char* control, std::string_view text,
                            bool visible = true) {
            QTest::newRow(name) << QString::fromLatin1(window) << QString::fromLatin1(control) << shownLines(text)
                                << visible;
        };
        row("menu caption", "frmTamrel3", "", texts::kWindowTitle);
        row("LabelNummer", "frmTamrel3", "LabelNummer", texts::menu::kNumber);
        row("LabelTitel", "frmTamrel3", "LabelTitel", texts::menu::kTitle);
        row("cmda", "frmTamrel3", "cmda", texts::menu::kModeA);
        row("cmdb", "frmTamrel3", "cmdb", texts::menu::kModeB);
        row("lblTxt", "frmTamrel3", "lblTxt", texts::menu::kHint);
        row("CommandEnde", "frmTamrel3", "CommandEnde", texts::menu::kEnd);

        row("simulation caption", "frmTamrel2", "", texts::kWindowTitle);
        row("cmdStart", "frmTamrel2", "cmdStart", texts::controls::kStart);
        row("cmdzuruck", "frmTamrel2", "cmdzuruck", texts::controls::kAgain);
        row("cmdNeu", "frmTamrel2", "cmdNeu", texts::controls::kLeave);
        row("cmdtext", "frmTamrel2", "cmdtext", texts::controls::kHelp);
        row("cmdDruck", "frmTamrel2", "cmdDruck", texts::controls::kPrint);
        // This button is part of the window but hidden, so its caption is checked together with
        // its being out of sight.
        row("cmdEnde", "frmTamrel2", "cmdEnde", texts::controls::kEnd, false);
        row("lblSchnell", "frmTamrel2", "lblSchnell", texts::controls::kSpeedHint);
        // Hidden as long as no run has shown its count. This holds because no test in this class
        // starts a run.
        row("txtIA", "frmTamrel2", "txtIA", texts::controls::kReadout, false);
        row("txtFR", "frmTamrel2", "txtFR", texts::controls::kModeText);
    }
    void textsAreExact()
    {
        QFETCH(QString, window);
        QFETCH(QString, control);
        QFETCH(QString, text);
        QFETCH(bool, visible);
        QWidget* top = windowNamed(window);
        // Catches a misspelt window name, which windowNamed would otherwise answer with the
        // simulation window.
        QCOMPARE(top->objectName(), window);
        // findChild searches the whole tree below the window, so controls lying inside another
        // widget are found as well.
        QWidget* widget = control.isEmpty() ? top : top->findChild<QWidget*>(control);
        QVERIFY(widget);
        QCOMPARE(textOf(widget), text);
        // The menu is hidden by now, so isVisible() would be false for all its controls;
        // isVisibleTo tells whether they would show along with it. The second half lets the
        // caption rows pass, where widget and top are the same and the hidden menu would count as
        // not visible.
        QCOMPARE(widget->isVisibleTo(top) || widget == top, visible);
    }

    void placesAndFonts_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<double>("points");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");

        // One row for each entry of the table. The row's name is read up to a terminating zero, so
        // the control names in the table must end in one, while the cells take the length from the
        // view.
        for (const layout::Place& place : layout::kPlaces) {
            const layout::Pixels& p = place.pixels;
            QTest::newRow(place.control.data())
                << QString::fromUtf8(place.window.data(), qsizetype(place.window.size()))
                << QString::fromUtf8(place.control.data(), qsizetype(place.control.size()))
                << QRect(p.left, p.top, p.width, p.height) << place.points << place.bold << place.italic;
        }
    }
    void placesAndFonts()
    {
        QFETCH(QString, window);
        QFETCH(QString, control);
        QFETCH(QRect, geometry);
        QFETCH(double, points);
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        QWidget* widget = windowNamed(window)->findChild<QWidget*>(control);
        QVERIFY(widget);
        // The geometry is relative to the control's parent and leaves out the window's own
        // position on the screen.
        QCOMPARE(widget->geometry(), geometry);
        // The program's font in whole pixels of a 96-dpi screen, whatever the screen's own DPI.
        const QFont font = widget->font();
        // QFont gives the family that was asked for, QFontInfo the one really used. Checking both
        // shows that the substitution took effect and that no other fallback slipped in.
        QCOMPARE(font.family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(QFontInfo(font).family(), QStringLiteral("Liberation Sans"));
        // A point is 1/72 inch, so 12 pt gives 12 * 96 / 72 = 16 pixels and 8.25 pt gives 11. A
        // font set in points would report -1 here, so the check also shows that the size was set
        // in pixels.
        QCOMPARE(font.pixelSize(), qRound(points * 96 / 72));
        QCOMPARE(font.bold(), bold);
        QCOMPARE(font.italic(), italic);
    }

    void windowsHaveTheirFixedClientSize()
    {
        QCOMPARE(m_rig->menu().size(), QSize(layout::kMenuClient.width, layout::kMenuClient.height));
        // Equal minimum and maximum sizes are what keeps the user from resizing the window.
        QCOMPARE(m_rig->menu().minimumSize(), m_rig->menu().maximumSize());
        QCOMPARE(m_sim->size(), QSize(layout::kSimClient.width, layout::kSimClient.height));
        QCOMPARE(m_sim->minimumSize(), m_sim->maximumSize());
        for (QWidget* window : {static_cast<QWidget*>(&m_rig->menu()), static_cast<QWidget*>(m_sim)}) {
            const Qt::WindowFlags flags = window->windowFlags();
            QVERIFY(flags & Qt::WindowTitleHint);
            // A title bar without any button: the mask gathers the hints for minimise, maximise,
            // close and the system menu, and not one of them may be set.
            const Qt::WindowFlags buttons =
                Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint;
            QVERIFY(!(flags & buttons));
        }
    }

    // The factor for a work area and the window manager's frame: the simulation window (as large as
    // it is shown at 1, times the factor) with that frame fits, at the next quarter step it does not;
    // a factor set by hand stands where it fits and is lowered to the largest step that fits.
    void scaleFactorsFitTheScreen_data()
    {
        QTest::addColumn<QSize>("work");
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<double>("byHand");
        QTest::addColumn<double>("projector");
        QTest::addColumn<double>("fitting");
        // Plasma's panel on 1920 x 1080 and on 1280 x 800, KWin's 29-pixel title and no borders.
        QTest::newRow("Plasma 1920 x 1080") << QSize(1920, 1036) << QSize(0, 29) << 2.0 << 1.75 << 1.75;
        QTest::newRow("Plasma 1280 x 800") << QSize(1280, 756) << QSize(0, 29) << 1.25 << 1.25 << 1.25;
        // The factor 1.5 set by hand stands although 1.75 would fit, because a smaller choice is
        // not raised.
        QTest::newRow("mutter 1920 x 1080") << QSize(1920, 1080) << QSize(0, 37) << 1.5 << 1.75 << 1.5;
        QTest::newRow("laptop 1366 x 768, by hand 2") << QSize(1366, 768) << QSize(10, 30) << 2.0 << 1.25 << 1.25;
        // The frame leaves 768 - 30 = 738 pixels of height. At 1.3 the window is taller than that,
        // so the factor drops to the step 1.25 and not to some value in between.
        QTest::newRow("by hand between the steps") << QSize(1366, 768) << QSize(10, 30) << 1.3 << 1.25 << 1.25;
        QTest::newRow("projector 1280 x 1024") << QSize(1280, 1024) << QSize(2, 25) << 1.5 << 1.5 << 1.5;
        // With the panel only 740 - 30 = 710 pixels are left. The window does not fit at 1.25 any
        // more, and both functions go down to 1.
        QTest::newRow("laptop with a panel, by hand 2") << QSize(1366, 740) << QSize(10, 30) << 2.0 << 1.0 << 1.0;
        QTest::newRow("too small for 1") << QSize(800, 600) << QSize(10, 30) << 1.5 << 1.0 << 1.0;
        // The automatic choice stops at 1, but a smaller factor set by hand is kept because the
        // window fits with it.
        QTest::newRow("below 1 by hand") << QSize(800, 600) << QSize(10, 30) << 0.75 << 1.0 << 0.75;
    }
    void scaleFactorsFitTheScreen()
    {
        QFETCH(QSize, work);
        QFETCH(QSize, frame);
        QFETCH(double, byHand);
        QFETCH(double, projector);
        QFETCH(double, fitting);
        const double chosen = projectorScaleFactor(work, frame);
        QCOMPARE(chosen, projector);
        // The window in this test is shown at factor 1, so its present size is the base for the
        // calculation.
        const QSize atOne = m_sim->size();
        const auto fits = [&](double factor) {
            // Only the window grows with the factor. The frame belongs to the window manager and
            // is added unscaled.
            return atOne.width() * factor + frame.width() <= work.width()
                   && atOne.height() * factor + frame.height() <= work.height();
        };
        // 1 is the lowest automatic factor and is returned even on a screen too small for it, so
        // only larger factors have to fit.
        QVERIFY(chosen == 1.0 || fits(chosen));
        // The next step has to fail, which proves that the chosen factor is the largest and not
        // merely one that fits.
        QVERIFY(!fits(chosen + 0.25));
        QCOMPARE(fittingScaleFactor(byHand, work, frame), fitting);
    }

    void lookOfTheControls()
    {
        MenuWindow& menu = m_rig->menu();
        // The face in the back colour itself, as drawn (most of the button but its frame and caption).
        const auto faceShare = [](QPushButton* button, QRgb colour) {
            // In RGB32 each pixel reads as fully opaque, so it can be compared directly with a
            // value from qRgb.
            const QImage face = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
            // Multiplying by 100 before dividing gives a percentage; an integer division the other
            // way round would give 0 for nearly every share.
            return countOf(face, [&](QRgb pixel) { return pixel == colour; }) * 100 / (face.width() * face.height());
        };
        QVERIFY2(faceShare(menu.cmda(), qRgb(255, 192, 192)) >= 60, "a)");
        QVERIFY2(faceShare(menu.cmdb(), qRgb(255, 255, 192)) >= 60, "b)");
        QCOMPARE(control<QLabel>(&menu, "LabelTitel")->alignment() & Qt::AlignHorizontal_Mask,
                 Qt::AlignHCenter);
        // No button of the menu may be set off by Enter as a default button, whereas cmdStart in
        // the simulation window must be the default.
        for (auto* button : menu.findChildren<QPushButton*>())
            QVERIFY2(!button->isDefault() && !button->autoDefault(), qPrintable(button->objectName()));

        auto* start = control<QPushButton>(m_sim, "cmdStart");
        QVERIFY(start->isDefault());
        auto* speed = control<QScrollBar>(m_sim, "hsbSpeed");
        QCOMPARE(speed->orientation(), Qt::Horizontal);
        // The bar runs from 10 to 100 and starts at 50. Page step and single step are both 1, so a
        // click beside the slider moves it no further than a click on an arrow.
        QCOMPARE(speed->minimum(), 10);
        QCOMPARE(speed->maximum(), 100);
        QCOMPARE(speed->value(), 50);
        QCOMPARE(speed->singleStep(), 1);
        QCOMPARE(speed->pageStep(), 1);
        auto* readout = control<QLineEdit>(m_sim, "txtIA");
        QVERIFY(readout->isReadOnly());
        QCOMPARE(readout->palette().color(QPalette::Text), QColor(255, 0, 0));
        auto* modeText = control<QTextEdit>(m_sim, "txtFR");
        QCOMPARE(modeText->frameShape(), QFrame::NoFrame);
        QCOMPARE(modeText->palette().color(QPalette::Text), QColor(255, 0, 0));
        QCOMPARE(modeText->palette().color(QPalette::Base), QColor(255, 255, 255));
        auto* hint = control<QTextEdit>(m_sim, "lblSchnell");
        // Unlike the read-out, the hint accepts typing. As an editable field it also has a place
        // in the Tab order below.
        QVERIFY(!hint->isReadOnly());
        // A text edit keeps its alignment in the document's default text option, not in a property
        // of the widget as a label does.
        QCOMPARE(hint->document()->defaultTextOption().alignment() & Qt::AlignHorizontal_Mask,
                 Qt::AlignHCenter);
        auto* panel = control(m_sim, "Picture1");
        // Without this a child widget leaves its background to the parent, and the palette colour
        // checked next would never be painted.
        QVERIFY(panel->autoFillBackground());
        QCOMPARE(panel->palette().color(QPalette::Window), QColor(255, 255, 192));

        // The panel lies beneath every control and above the canvas.
        const QObjectList& stack = m_sim->children();
        // Qt paints siblings in the order of the children list, later ones on top, so a higher
        // index means nearer to the user.
        const auto indexOf = [&](const char* name) { return stack.indexOf(control(m_sim, name)); };
        // Directly after the canvas: anything between the two would lie under the panel but over
        // the drawing.
        QCOMPARE(indexOf("Picture1"), indexOf("canvas") + 1);
        for (const char* name : {"cmdStart", "cmdzuruck", "cmdNeu", "cmdtext", "cmdDruck", "cmdEnde",
                                 "hsbSpeed", "lblSchnell", "txtIA", "txtFR"})
            QVERIFY2(indexOf(name) > indexOf("Picture1"), name);
    }

    void tabOrder()
    {
        // The walk starts at the control that has the focus at start-up, so the list reads as the
        // user meets it.
        QCOMPARE(tabChain(&m_rig->menu(), m_rig->menu().commandEnde()),
                 QStringList({"CommandEnde", "cmda", "cmdb"}));
        // cmdEnde and txtIA are hidden, the panel takes no focus.
        QCOMPARE(tabChain(m_sim, control(m_sim, "cmdStart")),
                 QStringList({"cmdStart", "hsbSpeed", "cmdDruck", "lblSchnell", "cmdtext", "cmdNeu", "txtFR",
                              "cmdzuruck"}));
        // Showing the two hidden controls reveals their places in the chain: cmdEnde right after
        // cmdStart, txtIA between txtFR and cmdzuruck.
        control(m_sim, "cmdEnde")->show();
        control(m_sim, "txtIA")->show();
        QCOMPARE(tabChain(m_sim, control(m_sim, "cmdStart")),
                 QStringList({"cmdStart", "cmdEnde", "hsbSpeed", "cmdDruck", "lblSchnell", "cmdtext",
                              "cmdNeu", "txtFR", "txtIA", "cmdzuruck"}));
        // Puts the shared window back as it was, since textsAreExact expects both controls hidden.
        control(m_sim, "cmdEnde")->hide();
        control(m_sim, "txtIA")->hide();
    }

    void backdropGradient()
    {
        const QImage gradient = BackdropWindow::gradientPicture();
        // The picture is a narrow strip. It is stretched to the window later, so its width carries
        // no information and its 990 rows hold the whole gradient.
        QCOMPARE(gradient.size(), QSize(33, 990));
        QCOMPARE(gradient.pixel(0, 0), qRgb(18, 3, 218));
        QCOMPARE(gradient.pixel(32, 989), qRgb(255, 255, 255));
        for (int row = 0; row < gradient.height(); ++row) {
            // Each row has a single colour, which is why looking at column 0 is enough below.
            for (int x = 1; x < gradient.width(); ++x)
                QCOMPARE(gradient.pixel(x, row), gradient.pixel(0, row));
            // Runs from 0 in the first row to 1 in row 989. For row 494, t is about 0.4995 and red
            // should be 18 + 237 * t, about 136.4, so 136 and 137 both pass. The tolerance of 1
            // leaves the rounding open.
            const double t = row / 989.0;
            const QColor c = gradient.pixelColor(0, row);
            QVERIFY(std::abs(c.red() - (18 + 237 * t)) <= 1.0);
            QVERIFY(std::abs(c.green() - (3 + 252 * t)) <= 1.0);
            QVERIFY(std::abs(c.blue() - (218 + 37 * t)) <= 1.0);
        }

        BackdropWindow& backdrop = m_rig->program.backdrop();
        QCOMPARE(backdrop.objectName(), QStringLiteral("Form1"));
        auto* image = control<QLabel>(&backdrop, "Image1");
        QVERIFY(image->hasScaledContents());
        QCOMPARE(image->geometry(), backdrop.rect());
        // What the screen shows: the picture smoothly stretched over the whole window.
        QImage shown = backdrop.grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The grabbed picture carries the screen's pixel ratio. Set to 1, it is measured in real
        // pixels like the scaled picture it is compared with.
        shown.setDevicePixelRatio(1);
        // The aspect ratio is ignored because the strip has to fill the window in both directions.
        QCOMPARE(shown, gradient.scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        QVERIFY(backdrop.windowFlags() & Qt::FramelessWindowHint);
        // The backdrop must not take the keyboard away from the menu or the simulation window in
        // front of it.
        QVERIFY(backdrop.windowFlags() & Qt::WindowDoesNotAcceptFocus);
        // A click on it is taken, not passed to another program's window behind it; and it is not
        // kept below other programs' windows.
        QVERIFY(!(backdrop.windowFlags() & (Qt::WindowTransparentForInput | Qt::WindowStaysOnBottomHint)));
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included at
// the end, after the class.
TAMREL_GUI_TEST_MAIN(LayoutTest)
#include "layout_test.moc"
