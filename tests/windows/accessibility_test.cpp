// SPDX-License-Identifier: GPL-3.0-or-later
// The program as a screen reader and a keyboard user meet it, through Qt's accessibility interfaces on
// the offscreen platform: every control a user can reach is named, the windows are windows with names
// of their own, the picture reads as text, results are announced once each without moving the
// focus, the picture's menu opens from the keyboard, and the focused control wears a ring two pixels
// wide.

#include "program_rig.h"

#include "modal_answerer.h"

#include "accessibility.h"
#include "focus_ring.h"
#include "speed_scroll_bar.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace tamrel;
using namespace tamrel::testing;

namespace {

using Scene = Opened;

// What a screen reader was told: the text of every notification that was shown, and how many message
// boxes had been opened by then.
struct Told {
    QString text;
    std::size_t messagesBefore;
};

std::vector<Told> g_told;
const ScriptedDialogs* g_dialogs = nullptr;

// The names of the objects a screen reader was told have the focus.
QStringList g_focused;

void recordEvent(QAccessibleEvent* event)
{
    if (event->type() == QAccessible::Focus) {
        if (QAccessibleInterface* iface = event->accessibleInterface())
            g_focused << iface->text(QAccessible::Name);
        return;
    }
    if (event->type() != QAccessible::ObjectShow)
        return;
    QAccessibleInterface* iface = event->accessibleInterface();
    if (!iface || iface->role() != QAccessible::Notification)
        return;
    // What Orca says of a notification: its labels, except one that only repeats its own name.
    QStringList labels;
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface* child = iface->child(i);
        const QString name = child->text(QAccessible::Name);
        if (child->role() == QAccessible::StaticText && !child->state().invisible &&
            name != iface->text(QAccessible::Name))
            labels << name;
    }
    g_told.push_back({labels.join(u' '), g_dialogs ? g_dialogs->messages.size() : 0});
}

QAccessibleInterface* accessible(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

QWidget* open(ProgramRig& rig, Scene scene)
{
    return openActiveWindow(rig, scene, {"10.5", "2", ".3"});
}

// The controls of the window that can take the focus, hidden ones included: each is shown at some
// point of a visit.
QList<QWidget*> focusable(QWidget* window)
{
    QList<QWidget*> out;
    for (QWidget* child : window->findChildren<QWidget*>())
        if (child->focusPolicy() != Qt::NoFocus && child->window() == window)
            out << child;
    return out;
}

QRgb pixel(const QImage& image, int x, int y)
{
    return image.pixel(x, y) & 0xFFFFFFU;
}

} // namespace

Q_DECLARE_METATYPE(Scene)
Q_DECLARE_METATYPE(tamrel::PrintResult)

class AccessibilityTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // What a screen reader's bridge does when it connects: Qt then sends its accessibility events.
        QPlatformAccessibility* platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
        QVERIFY(platform);
        platform->setActive(true);
        QAccessible::installUpdateHandler(recordEvent);
    }
    void init()
    {
        g_told.clear();
        g_focused.clear();
    }

    void everyControlAUserCanReachIsNamed_data()
    {
        QTest::addColumn<Scene>("scene");
        QTest::addColumn<int>("controls");
        QTest::newRow("menu") << Scene::Menu << 3;
        QTest::newRow("simulation window") << Scene::Simulation << 10;
        QTest::newRow("simulation window after a run") << Scene::SimulationAfterRun << 10;
    }
    void everyControlAUserCanReachIsNamed()
    {
        QFETCH(Scene, scene);
        QFETCH(int, controls);
        ProgramRig rig;
        QWidget* window = open(rig, scene);
        QVERIFY(window);
        const QList<QWidget*> reachable = focusable(window);
        QCOMPARE(reachable.size(), controls);
        for (QWidget* widget : reachable) {
            QAccessibleInterface* iface = accessible(widget);
            QVERIFY2(iface, qPrintable(widget->objectName()));
            const QString name = iface->text(QAccessible::Name).trimmed();
            QVERIFY2(!name.isEmpty(), qPrintable(widget->objectName()));
            // A caption's accelerator mark is not read out.
            QVERIFY2(!name.contains(u'&'), qPrintable(widget->objectName() + ": " + name));
        }
    }

    void crypticControlsSayWhatTheyAre_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::newRow("speed bar") << "hsbSpeed" << "Tempo" << "Links schnell, rechts langsam";
        QTest::newRow("read-out") << "txtIA" << "Auffängerstrom Ia" << "";
        QTest::newRow("mode text") << "txtFR" << "Betriebsart" << "";
        QTest::newRow("hint box") << "lblSchnell" << "Hinweis zum Tempo-Regler" << "";
        QTest::newRow("again") << "cmdzuruck" << "nochmal" << "neue Werte";
        QTest::newRow("leave") << "cmdNeu" << "Untermenü" << "Hauptmenü";
        QTest::newRow("help") << "cmdtext" << "Text: Hinweise zum Bild" << "Hinweise zum Bild";
    }
    void crypticControlsSayWhatTheyAre()
    {
        QFETCH(QString, control);
        QFETCH(QString, name);
        QFETCH(QString, description);
        ProgramRig rig;
        SimWindow* sim = rig.openMode(0);
        QAccessibleInterface* iface = accessible(tamrel::testing::control(sim, qPrintable(control)));
        QCOMPARE(iface->text(QAccessible::Name), name);
        QVERIFY2(iface->text(QAccessible::Description).contains(description),
                 qPrintable(iface->text(QAccessible::Description)));
    }

    void theHintBoxStaysEditableAndTheSpeedBarTellsItsValue()
    {
        ProgramRig rig;
        SimWindow* sim = rig.openMode(0);
        QAccessibleInterface* hint = accessible(control(sim, "lblSchnell"));
        QCOMPARE(hint->role(), QAccessible::EditableText);
        QVERIFY(hint->state().editable);
        QVERIFY(!control<QTextEdit>(sim, "lblSchnell")->isReadOnly());
        QAccessibleInterface* bar = accessible(control(sim, "hsbSpeed"));
        QCOMPARE(bar->role(), QAccessible::ScrollBar);
        QVERIFY(bar->valueInterface());
        QCOMPARE(bar->valueInterface()->currentValue().toInt(), 50);
    }

    void theWindowsAreWindowsWithNamesOfTheirOwn()
    {
        ProgramRig rig;
        rig.program.start();
        QAccessibleInterface* menu = accessible(&rig.menu());
        SimWindow* sim = rig.openMode(0);
        QAccessibleInterface* simulation = accessible(sim);
        QCOMPARE(menu->role(), QAccessible::Window);
        QCOMPARE(simulation->role(), QAccessible::Window);
        QCOMPARE(menu->text(QAccessible::Name), QStringLiteral("Menü – Tamrel-Quisbo-Experiment"));
        QCOMPARE(simulation->text(QAccessible::Name), QStringLiteral("Versuch – Tamrel-Quisbo-Experiment"));
        // The titles on the screen stay as they were.
        QCOMPARE(rig.menu().windowTitle(), qtext(texts::kWindowTitle));
        QCOMPARE(sim->windowTitle(), qtext(texts::kWindowTitle));
    }

    void thePictureReadsAsText()
    {
        ProgramRig rig;
        SimWindow* sim = rig.openMode(0);
        QAccessibleInterface* picture = accessible(&sim->canvas());
        QCOMPARE(picture->role(), QAccessible::Graphic);
        QCOMPARE(picture->text(QAccessible::Name), QStringLiteral("Bild des Versuchs"));
        QAccessibleTextInterface* text = picture->textInterface();
        QVERIFY(text);
        const QString idle = text->text(0, text->characterCount());
        QVERIFY2(idle.contains(qtext(texts::idle::kLabels.front().text) + u'\n'), qPrintable(idle));
        QVERIFY(idle.contains(qtext(texts::idle::kLabels.back().text)));

        // A seeded run: the text tells the count the read-out shows, and so does the read-out itself.
        rig.dialogs.answers = {"10.5", "2", ".3"};
        control<QPushButton>(sim, "cmdStart")->click();
        const int IA = sim->controller().run().IA;
        QCOMPARE(control<QLineEdit>(sim, "txtIA")->text(), qtext(texts::readout::count(IA)));
        const QString shown = text->text(0, -1);
        QVERIFY2(shown.contains(qtext(texts::readout::count(IA)) + u'\n'), qPrintable(shown));
        const QString scene = QStringLiteral("Ub = 10") + QLocale().decimalPoint() + QStringLiteral("5 V Ug= 2 V\n");
        QVERIFY2(shown.startsWith(scene), qPrintable(shown));
        QCOMPARE(text->characterCount(), shown.size());
        QCOMPARE(text->text(0, 6), shown.left(6));
        QCOMPARE(picture->text(QAccessible::Description), shown);
        const QString readout = accessible(control(sim, "txtIA"))->text(QAccessible::Description);
        QVERIFY2(readout.contains(qtext(texts::readout::count(IA))), qPrintable(readout));
    }

    // Reviewing the screen finds the picture's lines where the picture shows them: every character's
    // box holds ink, the boxes follow one another left to right, line by line down the picture (a
    // word put where a blank or another word stands, or in the wrong font, misses its ink); and the
    // values the picture does not show lie below it, out of view, after the lines it shows.
    void thePicturesCharactersStandWhereItShowsThem_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("answers");
        QTest::newRow("the idle scene") << 0 << QStringList{};
        QTest::newRow("after a run") << 0 << QStringList{"10.5", "2", ".3"};
        QTest::newRow("after a curve") << 1 << QStringList{"1", "2", "0"};
    }
    void thePicturesCharactersStandWhereItShowsThem()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, answers);
        ProgramRig rig;
        SimWindow* sim = rig.openMode(mode);
        QVERIFY(sim);
        for (const QString& answer : answers)
            rig.dialogs.answers.push_back(answer.toStdString());
        if (!answers.isEmpty())
            control<QPushButton>(sim, "cmdStart")->click();
        QtCanvas& canvas = sim->canvas();
        QAccessibleTextInterface* text = accessible(&canvas)->textInterface();
        QVERIFY(text);
        const QString all = text->text(0, text->characterCount());
        const QPoint origin = canvas.mapToGlobal(QPoint(0, 0));
        const QImage picture = canvas.picture();
        const double ratio = picture.devicePixelRatio();
        // The dark pixels in a box of the canvas (the picture's texts are black).
        const auto ink = [&](const QRect& box) {
            const QRect device(QPoint(std::lround(box.left() * ratio), std::lround(box.top() * ratio)),
                               QPoint(std::lround((box.right() + 1) * ratio) - 1,
                                      std::lround((box.bottom() + 1) * ratio) - 1));
            int dark = 0;
            for (int y = device.top(); y <= device.bottom(); ++y)
                for (int x = device.left(); x <= device.right(); ++x)
                    dark += picture.rect().contains(x, y) && qGray(picture.pixel(x, y)) < 160;
            return dark;
        };

        int offset = 0;
        int previousTop = std::numeric_limits<int>::min();
        bool outOfView = false;
        int shownLines = 0;
        QStringList lines = all.split(u'\n');
        QCOMPARE(lines.takeLast(), QString());
        for (const QString& line : lines) {
            int start = -1;
            int end = -1;
            QCOMPARE(text->textAtOffset(offset, QAccessible::LineBoundary, &start, &end), line + u'\n');
            QCOMPARE(start, offset);
            const QRect first = text->characterRect(offset).translated(-origin);
            QVERIFY2(first.top() > previousTop, qPrintable(line));
            previousTop = first.top();
            const bool shown = first.top() < canvas.height();
            if (!shown)
                outOfView = true;
            QVERIFY2(shown != outOfView, qPrintable("a line on show after one out of view: " + line));
            shownLines += shown;
            int right = first.left();
            for (int i = 0; i <= line.size(); ++i) {
                const QRect box = text->characterRect(offset + i).translated(-origin);
                const QString where = QStringLiteral("%1 at %2 of \"%3\"").arg(line.mid(i, 1)).arg(i).arg(line);
                QVERIFY2(box.top() == first.top() && box.height() > 0, qPrintable(where));
                // Left to right; only a text after a blank may overlap the one before it, as the
                // picture overlaps them.
                QVERIFY2(box.left() >= right || (i > 0 && line[i - 1] == u' '), qPrintable(where));
                right = box.left() + box.width();
                if (i == line.size()) {
                    // The line's end stands right after its last character.
                    QVERIFY2(box.width() == 0 && box.left() == text->characterRect(offset + i - 1).translated(-origin).left() +
                                                                     text->characterRect(offset + i - 1).width(),
                             qPrintable(where));
                    break;
                }
                if (!shown) {
                    QVERIFY2(box.top() >= canvas.height(), qPrintable(where));
                    continue;
                }
                QVERIFY2(canvas.rect().contains(box), qPrintable(where));
                if (line[i] != u' ') {
                    QVERIFY2(box.width() > 0 && ink(box) > 0, qPrintable(where));
                    // Where texts overlap on the picture, the point is in either's character.
                    const int hit = text->offsetAtPoint(origin + box.center());
                    QVERIFY2(hit >= 0 && text->characterRect(hit).contains(origin + box.center()), qPrintable(where));
                }
            }
            offset += static_cast<int>(line.size()) + 1;
        }
        QVERIFY(shownLines > 0);
        // The values of a result on show follow out of view; before a result there are none.
        QCOMPARE(outOfView, !answers.isEmpty());
    }

    void resultsAreAnnouncedOnceEach_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<PrintResult>("print");
        QTest::addColumn<QStringList>("told");
        QTest::newRow("end of a mode-a run")
            << 0 << QStringList{"10.5", "2", "0"} << PrintResult::Printed
            << QStringList{qtext(texts::spoken::runEnded(27, 0))};
        QTest::newRow("end of a curve, not each of its runs")
            << 1 << QStringList{"1", "2", "0"} << PrintResult::Printed
            << QStringList{"Kurve gezeichnet: Auffängerstrom Ia über Ub, 30 Läufe von 1 V bis 30 V. "
                           "Die Messwerte stehen im Text des Bildes."};
        QTest::newRow("an answer out of range")
            << 0 << QStringList{"30.5", "10.5", "2", "0"} << PrintResult::Printed
            << QStringList{"Die Eingabe liegt nicht zwischen 1 und 30. Bitte noch einmal eingeben.",
                           qtext(texts::spoken::runEnded(27, 0))};
        QTest::newRow("the print notice")
            << 0 << QStringList{"10.5", "2", "0"} << PrintResult::NoPrinter
            << QStringList{qtext(texts::spoken::runEnded(27, 0)), qtext(texts::notice::kNoPrinter)};
    }
    void resultsAreAnnouncedOnceEach()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, answers);
        QFETCH(PrintResult, print);
        QFETCH(QStringList, told);
        ProgramRig rig;
        rig.printResult = print;
        g_dialogs = &rig.dialogs;
        SimWindow* sim = rig.openActive(mode);
        QVERIFY(sim);
        for (const QString& answer : answers)
            rig.dialogs.answers.push_back(answer.toStdString());
        control<QPushButton>(sim, "cmdStart")->click();
        control<QPushButton>(sim, "cmdDruck")->click();
        g_dialogs = nullptr;

        QStringList heard;
        for (const Told& t : g_told)
            heard << t.text;
        const QStringList expected = told;
        QCOMPARE(heard, expected);
        if (print != PrintResult::Printed) {
            QCOMPARE(rig.dialogs.messages.size(), 1U);
            // Told as the notice comes up, before its box.
            QCOMPARE(g_told.back().messagesBefore, 0U);
        }
        // The notification never takes the focus; a run moves it only because Start is disabled.
        QVERIFY(QApplication::focusWidget() != sim->findChild<Announcement*>());
    }

    void anAnnouncementChangesNoPixel()
    {
        ProgramRig rig;
        SimWindow* sim = rig.openActive(0);
        QVERIFY(sim);
        auto* announcement = sim->findChild<Announcement*>(QStringLiteral("announcement"));
        QVERIFY(announcement);
        const QImage before = sim->grab().toImage();
        QWidget* focus = QApplication::focusWidget();
        announcement->announce(QStringLiteral("Lauf beendet."));
        QVERIFY(announcement->isVisible());
        QCOMPARE(g_told.size(), 1U);
        QCOMPARE(g_told[0].text, QStringLiteral("Lauf beendet."));
        QCOMPARE(QApplication::focusWidget(), focus);
        QCOMPARE(sim->grab().toImage(), before);
    }

    void theKeyboardOpensThePicturesMenu_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("shiftF10");
        for (const char* name : {"hsbSpeed", "cmdStart", "txtFR", "lblSchnell"}) {
            QTest::addRow("Shift+F10 on %s", name) << QString::fromLatin1(name) << true;
            QTest::addRow("menu key on %s", name) << QString::fromLatin1(name) << false;
        }
    }
    void theKeyboardOpensThePicturesMenu()
    {
        QFETCH(QString, from);
        QFETCH(bool, shiftF10);
        ProgramRig rig;
        SimWindow* sim = rig.openActive(0);
        QVERIFY(sim);
        QWidget* widget = control(sim, qPrintable(from));
        widget->setFocus(Qt::TabFocusReason);
        if (shiftF10) {
            QTest::keyClick(widget, Qt::Key_F10, Qt::ShiftModifier);
        } else {
            // As the X11 platform delivers the menu key: a context-menu event from the keyboard,
            // then the key itself.
            QContextMenuEvent event(QContextMenuEvent::Keyboard, widget->rect().center(),
                                    widget->mapToGlobal(widget->rect().center()));
            QApplication::sendEvent(widget, &event);
            QTest::keyClick(widget, Qt::Key_Menu);
        }
        QWidget* popup = QApplication::activePopupWidget();
        QVERIFY(popup);
        QCOMPARE(popup->objectName(), QStringLiteral("canvasMenu"));
        QCOMPARE(sim->findChildren<QMenu*>(QStringLiteral("canvasMenu")).size(), 1);
        // Told as it opens: its first item that can be chosen is the current one (with no run on
        // show there are no values to copy).
        QVERIFY(static_cast<QMenu*>(popup)->activeAction());
        QCOMPARE(static_cast<QMenu*>(popup)->activeAction()->text(), QStringLiteral("Bild kopieren"));
        QVERIFY2(g_focused.contains(QStringLiteral("Bild kopieren")), qPrintable(g_focused.join(u'|')));
        popup->close();
    }

    // Nothing a screen reader finds on show is unnamed: decoration (the backdrop and its picture, the
    // yellow panel, the focus ring) is not on show for it, nor are the parts of the text boxes; the
    // dialogs' rows of buttons and the help box's scrolling text have names.
    void nothingUnnamedIsOnShow_data()
    {
        QTest::addColumn<Scene>("scene");
        QTest::newRow("menu") << Scene::Menu;
        QTest::newRow("simulation window after a run") << Scene::SimulationAfterRun;
    }
    void nothingUnnamedIsOnShow()
    {
        QFETCH(Scene, scene);
        ProgramRig rig(RigOptions{.ownDialogs = true});
        ModalAnswerer answerer;
        answerer.answers = {"10.5", "2", ".3"};
        QStringList unnamed;
        std::function<void(QAccessibleInterface*, const QString&)> walk = [&](QAccessibleInterface* iface,
                                                                               const QString& path) {
            if (!iface || iface->state().invisible)
                return;
            const QString here = path + u'/' + iface->object()->metaObject()->className() + u'(' +
                                 iface->object()->objectName() + u')';
            if (iface->text(QAccessible::Name).trimmed().isEmpty())
                unnamed << here;
            for (int i = 0; i < iface->childCount(); ++i)
                walk(iface->child(i), here);
        };
        const auto walkShownWindows = [&] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window->isVisible())
                    walk(accessible(window), QString());
        };
        answerer.onRecord = [&](QWidget*) { walkShownWindows(); };
        QWidget* window = open(rig, scene);
        QVERIFY(window);
        walkShownWindows();
        if (scene == Scene::SimulationAfterRun)
            control<QPushButton>(window, "cmdtext")->click();
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u'\n')));
        // The three input dialogs and the help box were walked while they were open.
        QCOMPARE(answerer.seen.size(), scene == Scene::SimulationAfterRun ? 4U : 0U);
    }

    // The mode text wraps in its narrow box, and still reads as one line, the line of its text.
    void aWrappedTextBoxReadsWhole()
    {
        ProgramRig rig;
        QWidget* sim = open(rig, Scene::SimulationAfterRun);
        QVERIFY(sim);
        auto* box = control<QTextEdit>(sim, "txtFR");
        const QString mode = box->toPlainText().trimmed();
        QVERIFY2(mode.startsWith(QStringLiteral("a) ")), qPrintable(mode));
        // Wrapped: its first paragraph takes more than one row of the box.
        QVERIFY(box->document()->firstBlock().layout()->lineCount() > 1);
        QAccessibleInterface* iface = accessible(box);
        QCOMPARE(iface->childCount(), 0);
        QAccessibleTextInterface* text = iface->textInterface();
        QVERIFY(text);
        int start = -1;
        int end = -1;
        const QString line = text->textAtOffset(0, QAccessible::LineBoundary, &start, &end);
        QCOMPARE(line.trimmed(), mode);
        QCOMPARE(start, 0);
        // A character's place is where the box draws it, on the screen.
        const QRect first = text->characterRect(0);
        QVERIFY(QRect(box->mapToGlobal(QPoint(0, 0)), box->size()).contains(first));
        QVERIFY(first.width() > 0 && first.height() > 0);
    }

    // An announcement is spoken as it is shown, then leaves: reviewing the window later does not read
    // old news.
    void anAnnouncementDoesNotLinger()
    {
        ProgramRig rig;
        SimWindow* sim = rig.openActive(0);
        QVERIFY(sim);
        auto* announcement = sim->findChild<Announcement*>(QStringLiteral("announcement"));
        announcement->announce(QStringLiteral("Lauf beendet."));
        QVERIFY(announcement->isVisible());
        QTest::qWait(Announcement::kShownMs / 2);
        QVERIFY(announcement->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!announcement->isVisible(), Announcement::kShownMs);
        QCOMPARE(g_told.size(), 1U);
    }

    void theSpaceBarHeldOnTheSpeedBarHaltsARunUntilItIsReleased()
    {
        ProgramRig rig;
        SimWindow* sim = rig.openActive(0);
        QVERIFY(sim);
        auto* bar = control<SpeedScrollBar>(sim, "hsbSpeed");
        rig.dialogs.answers = {"10.5", "2", "0"};
        QImage atPress;
        QImage whileHeld;
        bool busyWhileHeld = false;
        // Well into the run: the intro's pumps and the scene's are long past.
        afterPumps(400, [&] {
            bar->setFocus(Qt::TabFocusReason);
            QTest::keyPress(bar, Qt::Key_Space);
            atPress = sim->canvas().picture();
            // Each of these pumps is one wait of the halt: the run must not have moved on meanwhile.
            afterPumps(5, [&] {
                whileHeld = sim->canvas().picture();
                busyWhileHeld = sim->controller().busy();
                QTest::keyRelease(bar, Qt::Key_Space);
            });
        });
        control<QPushButton>(sim, "cmdStart")->click();
        QVERIFY(!atPress.isNull());
        QVERIFY(busyWhileHeld);
        QCOMPARE(whileHeld, atPress);
        // Released, the run went on to its end.
        QCOMPARE(sim->controller().phase(), Phase::RunShown);
        QVERIFY(sim->canvas().picture() != atPress);
    }

    void theFocusedControlWearsARingTwoPixelsWide()
    {
        ProgramRig rig;
        // A mouse user's visit: mode a) chosen by a click, so the last press was the mouse's (earlier
        // cases pressed keys), also when the program moves the focus.
        rig.program.start();
        QVERIFY(makeActive(&rig.menu()));
        QTest::mouseClick(rig.menu().cmda(), Qt::LeftButton);
        SimWindow* sim = rig.program.simulation();
        QVERIFY(makeActive(sim));
        auto* start = control<QPushButton>(sim, "cmdStart");
        rig.dialogs.answers = {"10.5", "2", ".3"};
        start->click();
        start->setFocus();
        // Before the keyboard moves the focus, the window looks as it always did.
        const auto ringShown = [sim] {
            const auto* ring = sim->findChild<FocusRing*>();
            return ring && ring->isVisible();
        };
        QVERIFY(!ringShown());
        const QImage unfocused = sim->grab().toImage();

        const QRgb colour = sim->palette().color(QPalette::Active, QPalette::Highlight).rgb() & 0xFFFFFFU;
        QStringList ringed;
        QWidget* first = QApplication::focusWidget();
        QWidget* widget = first;
        do {
            QTest::keyClick(widget, Qt::Key_Tab);
            widget = QApplication::focusWidget();
            QVERIFY(widget);
            const QImage shot = sim->grab().toImage();
            const QRect r(widget->mapTo(sim, QPoint(0, 0)), widget->size());
            const int midX = r.center().x();
            const int midY = r.center().y();
            constexpr int in = FocusRing::kInset;
            const FocusRing::Colours colours = sim->findChild<FocusRing*>()->colours();
            for (int d = 0; d < FocusRing::kWidth; ++d) {
                const QRgb expected = (d < FocusRing::kWidth / 2 ? colours.outer : colours.inner).rgb() & 0xFFFFFFU;
                QCOMPARE(pixel(shot, r.left() + in + d, midY), expected);
                QCOMPARE(pixel(shot, r.right() - in - d, midY), expected);
                QCOMPARE(pixel(shot, midX, r.top() + in + d), expected);
                QCOMPARE(pixel(shot, midX, r.bottom() - in - d), expected);
            }
            // The theme's highlight where it stands out from the face: on the plain buttons and the
            // white text boxes (on the default button's tint and the scroll bar's grey it does not).
            if (QStringList{"cmdDruck", "cmdtext", "txtFR", "lblSchnell"}.contains(widget->objectName()))
                QVERIFY2((colours.outer.rgb() & 0xFFFFFFU) == colour, qPrintable(widget->objectName()));
            ringed << widget->objectName();
            if (widget == start) {
                // Weiter: its default-button frame at the edge stays as it was; the ring lies inside it.
                QCOMPARE(pixel(shot, r.left(), midY), pixel(unfocused, r.left(), midY));
                QVERIFY(pixel(unfocused, r.left() + in, midY) != colour);
            }
        } while (widget != first && ringed.size() < 20);
        QCOMPARE(ringed.size(), 9);
        QVERIFY(ringed.contains(QStringLiteral("hsbSpeed")));

        // Printed by keyboard: the page shows the window as it is, without the ring.
        auto* print = control<QPushButton>(sim, "cmdDruck");
        print->setFocus(Qt::TabFocusReason);
        QVERIFY(ringShown());
        bool ringOnPage = true;
        rig.onPrint = [&](QWidget&) { ringOnPage = ringShown(); };
        QTest::keyClick(print, Qt::Key_Space);
        QCOMPARE(rig.printed.size(), 1U);
        QVERIFY(!ringOnPage);
        QVERIFY(ringShown());
    }

    // The keyboard owns the focus also where the program moves it: a visit made with keys shows the
    // ring on Weiter as the window opens and on the speed bar the run gives the focus to; a visit made
    // with the mouse shows none until a key reaches the focused control.
    void theRingShowsWheneverTheKeyboardOwnsTheFocus_data()
    {
        QTest::addColumn<bool>("byKeyboard");
        QTest::newRow("keyboard visit") << true;
        QTest::newRow("mouse visit, then an arrow key") << false;
    }
    void theRingShowsWheneverTheKeyboardOwnsTheFocus()
    {
        QFETCH(bool, byKeyboard);
        ProgramRig rig;
        rig.program.start();
        QVERIFY(makeActive(&rig.menu()));
        const auto press = [byKeyboard](QWidget* button) {
            if (byKeyboard)
                QTest::keyClick(button, Qt::Key_Space);
            else
                QTest::mouseClick(button, Qt::LeftButton);
        };
        press(rig.menu().cmda());
        SimWindow* sim = rig.program.simulation();
        QVERIFY(sim);
        QTRY_VERIFY(makeActive(sim) && QApplication::activeWindow() == sim);
        const auto ringAround = [sim](const char* name) {
            const auto* ring = sim->findChild<FocusRing*>();
            const QWidget* around = sim->findChild<QWidget*>(name);
            return ring && ring->isVisible() && around &&
                   QRect(around->mapTo(sim, QPoint(0, 0)), around->size()).contains(ring->geometry());
        };
        auto* start = control<QPushButton>(sim, "cmdStart");
        QCOMPARE(QApplication::focusWidget(), start);
        QCOMPARE(ringAround("cmdStart"), byKeyboard);

        rig.dialogs.answers = {"10.5", "2", ".3"};
        press(start);
        QCOMPARE(rig.dialogs.calls.size(), 3U);
        auto* bar = control<QScrollBar>(sim, "hsbSpeed");
        QCOMPARE(QApplication::focusWidget(), bar);
        QCOMPARE(ringAround("hsbSpeed"), byKeyboard);
        QTest::keyClick(bar, Qt::Key_Left);
        QVERIFY(ringAround("hsbSpeed"));
    }
};

TAMREL_GUI_TEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
