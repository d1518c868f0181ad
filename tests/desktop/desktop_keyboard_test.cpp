// SPDX-License-Identifier: GPL-3.0-or-later
// The program by keyboard alone: the Tab key walks each window's controls in their order from the
// focus a window opens with, and every button is pressed by Space where Tab reaches it, by its
// accelerator, or by Enter (the focused button, or else Start).

#include "desktop_rig.h"

using namespace tamrel;
using namespace tamrel::testing;

namespace {

using Window = Opened;
enum class Effect { Ended, ModeA, ModeB, AskedUb, Printed, Help, Left, Again, Nothing };

QWidget* focused()
{
    return QApplication::focusWidget();
}

// Opens the window the keys go to and makes it the active one, as the window manager would.
QWidget* openActive(ProgramRig& rig, Window window)
{
    QWidget* opened = openActiveWindow(rig, window, {"10.5", "2", "0"});
    // The run's dialogs are not what the keys are tested for.
    if (window == Window::SimulationAfterRun)
        rig.dialogs.calls.clear();
    return opened;
}

bool anyButtonDown()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        for (const QAbstractButton* button : top->findChildren<QAbstractButton*>())
            if (button->isDown())
                return true;
    return false;
}

// Tab from the current focus until it comes back; the controls it passed, in order.
QStringList tabWalk()
{
    QStringList names;
    QWidget* first = focused();
    if (!first)
        return names;
    QWidget* widget = first;
    do {
        names << widget->objectName();
        QTest::keyClick(widget, Qt::Key_Tab);
        widget = focused();
    } while (widget && widget != first && names.size() < 30);
    return names;
}

Effect effectSeen(ProgramRig& rig, Window window)
{
    if (rig.finished.count() > 0)
        return Effect::Ended;
    SimWindow* sim = rig.program.simulation();
    if (window == Window::Menu)
        return !sim ? Effect::Nothing : rig.program.menuState().E9 == 0 ? Effect::ModeA : Effect::ModeB;
    if (!rig.dialogs.calls.empty())
        return rig.dialogs.calls[0] == askedFor(texts::dialog::kUB) ? Effect::AskedUb
                                                                            : Effect::Nothing;
    if (!rig.printed.empty())
        return Effect::Printed;
    if (!rig.dialogs.messages.empty())
        return Effect::Help;
    if (!sim && rig.menu().isVisible())
        return Effect::Left;
    if (sim && sim->flags().HH == 1)
        return Effect::Again;
    return Effect::Nothing;
}

} // namespace

Q_DECLARE_METATYPE(Window)
Q_DECLARE_METATYPE(Effect)

class DesktopKeyboardTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutes(); }

    void tabWalksTheControlsInOrder_data()
    {
        QTest::addColumn<Window>("window");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("menu") << Window::Menu << QStringList{"CommandEnde", "cmda", "cmdb"};
        // cmdEnde and the read-out are hidden, the panel takes no focus.
        QTest::newRow("simulation window")
            << Window::Simulation
            << QStringList{"cmdStart", "hsbSpeed", "cmdDruck", "lblSchnell", "cmdtext", "cmdNeu", "txtFR",
                           "cmdzuruck"};
        // After a run the read-out is shown and takes its place in the order.
        QTest::newRow("simulation window after a run")
            << Window::SimulationAfterRun
            << QStringList{"cmdStart", "hsbSpeed", "cmdDruck", "lblSchnell", "cmdtext", "cmdNeu", "txtFR",
                           "txtIA", "cmdzuruck"};
    }
    void tabWalksTheControlsInOrder()
    {
        QFETCH(Window, window);
        QFETCH(QStringList, order);
        ProgramRig rig;
        QVERIFY(openActive(rig, window));
        // A run disables Start while it lasts, which moves the focus on; the walk then starts there.
        if (window == Window::SimulationAfterRun)
            control(rig.program.simulation(), "cmdStart")->setFocus();
        QCOMPARE(tabWalk(), order);
    }

    void everyButtonIsPressedFromTheKeyboard_data()
    {
        QTest::addColumn<Window>("window");
        QTest::addColumn<int>("tabs");
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<Effect>("effect");
        const auto row = [](const char* name, Window window, int tabs, Qt::Key key, Effect effect,
                            Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            QTest::newRow(name) << window << tabs << int(key) << modifiers << effect;
        };
        const Window menu = Window::Menu;
        const Window sim = Window::Simulation;
        row("menu: Space on CommandEnde", menu, 0, Qt::Key_Space, Effect::Ended);
        row("menu: Tab, Space on cmda", menu, 1, Qt::Key_Space, Effect::ModeA);
        row("menu: 2 Tabs, Space on cmdb", menu, 2, Qt::Key_Space, Effect::ModeB);
        // The menu has no default button: Enter presses the focused one.
        row("menu: Enter on CommandEnde", menu, 0, Qt::Key_Return, Effect::Ended);
        row("menu: Tab, Enter on cmda", menu, 1, Qt::Key_Return, Effect::ModeA);
        row("menu: 2 Tabs, keypad Enter on cmdb", menu, 2, Qt::Key_Enter, Effect::ModeB);

        row("Enter at the opening focus presses Start", sim, 0, Qt::Key_Return, Effect::AskedUb);
        row("Space on cmdStart", sim, 0, Qt::Key_Space, Effect::AskedUb);
        row("Alt+W presses Start", sim, 0, Qt::Key_W, Effect::AskedUb, Qt::AltModifier);
        row("Alt+W from the scroll bar", sim, 1, Qt::Key_W, Effect::AskedUb, Qt::AltModifier);
        row("Alt+D prints", sim, 0, Qt::Key_D, Effect::Printed, Qt::AltModifier);
        row("Alt+U leaves", sim, 0, Qt::Key_U, Effect::Left, Qt::AltModifier);
        row("Alt+H: cmdEnde is hidden", sim, 0, Qt::Key_H, Effect::Nothing, Qt::AltModifier);
        row("2 Tabs, Space on cmdDruck", sim, 2, Qt::Key_Space, Effect::Printed);
        row("4 Tabs, Space on cmdtext", sim, 4, Qt::Key_Space, Effect::Help);
        row("5 Tabs, Space on cmdNeu", sim, 5, Qt::Key_Space, Effect::Left);
        row("7 Tabs, Space on cmdzuruck", sim, 7, Qt::Key_Space, Effect::Again);
    }
    void everyButtonIsPressedFromTheKeyboard()
    {
        QFETCH(Window, window);
        QFETCH(int, tabs);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(Effect, effect);
        ProgramRig rig;
        QVERIFY(openActive(rig, window));
        // An empty answer ends what Start begins.
        rig.dialogs.answers = {""};
        for (int i = 0; i < tabs; ++i)
            QTest::keyClick(focused(), Qt::Key_Tab);
        QVERIFY(focused());
        QTest::keyClick(focused(), static_cast<Qt::Key>(key), modifiers);
        // An accelerator presses its button the way a click looks: released a moment later, from a
        // timer. Where nothing is to happen, every button pressed so must be up again before looking.
        if (effect == Effect::Nothing)
            QVERIFY(QTest::qWaitFor([] { return !anyButtonDown(); }, 5000));
        QTRY_COMPARE(effectSeen(rig, window), effect);
        processDeferredDeletes();
    }
};

TAMREL_GUI_TEST_MAIN(DesktopKeyboardTest)
#include "desktop_keyboard_test.moc"
