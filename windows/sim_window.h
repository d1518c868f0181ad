#pragma once
// frmTamrel2: the simulation window. Its client area is the canvas; a strip of controls along the
// bottom starts and paces the simulation, shows the collector read-out, explains the picture, prints
// the window and leads back to the menu. A new instance is made at every mode choice and discarded
// when it is left, so the Start handler's state, the run record and the flags start afresh.

#include "menu_state.h"
#include "platform_services.h"
#include "qt_services.h"
#include "start_controller.h"
#include "windows.h"

#include <QWidget>

#include <memory>

class QLineEdit;
class QPushButton;
class QTextEdit;

namespace tamrel {

class QtCanvas;
class SpeedScrollBar;

// The idle scene of a new window: title, explanations, cathode, collector, grid, labels, and 601
// resting atoms placed by the generator from its current state (it is not seeded here). The fore
// colour is black; the font size is 12 afterwards.
void drawIdleScene(Canvas& canvas, RandomSource& random);

class SimWindow final : public QWidget, public SimControls {
    Q_OBJECT
public:
    SimWindow(const MenuState& menu, WindowServices services, QWidget* parent);
    ~SimWindow() override;

    // The load handler: centre on the screen and draw the idle scene.
    void load();

    // HALT = -1, unload and discard this instance, back to the menu; takes effect once however it
    // is reached (leave button, hidden end button, closing the window, an empty dialog answer).
    void leaveToMenu();
    // Unloads and discards the instance without going back to the menu: the program is ending.
    void unloadForEnd();

    QtCanvas& canvas() const { return *m_canvas; }
    const WindowFlags& flags() const { return m_flags; }
    const StartController& controller() const { return *m_controller; }

    void setCaption(Control control, std::string_view caption) override;
    void setText(Control control, std::string_view text) override;
    void setVisible(Control control, bool visible) override;
    void setEnabled(Control control, bool enabled) override;
    int speedValue() const override;
    void setSpeedValue(int value) override;
    bool speedHeld() const override;

    // QWidget's own overloads stay reachable beside the control-wise ones above.
    using QWidget::setEnabled;
    using QWidget::setVisible;

signals:
    // The window has been left and the menu is to be loaded again.
    void left();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    void startClicked();
    void showHelp();
    void printPicture();
    // HALT = -1, unload and discard; false when the window was already being left.
    bool leave();
    void unload();
    void discard();
    QWidget* widgetFor(Control control) const;

    const MenuState& m_menu;
    WindowServices m_services;
    WindowFlags m_flags;
    QtCanvas* m_canvas = nullptr;
    QtEventPump m_pump;
    std::unique_ptr<StartController> m_controller;

    QWidget* m_picture1 = nullptr;
    QPushButton* m_cmdStart = nullptr;
    QPushButton* m_cmdzuruck = nullptr;
    QPushButton* m_cmdNeu = nullptr;
    QPushButton* m_cmdtext = nullptr;
    QPushButton* m_cmdDruck = nullptr;
    QPushButton* m_cmdEnde = nullptr;
    SpeedScrollBar* m_hsbSpeed = nullptr;
    QTextEdit* m_lblSchnell = nullptr;
    QLineEdit* m_txtIA = nullptr;
    QTextEdit* m_txtFR = nullptr;

    bool m_leaving = false;
    // Set when the window is left while the Start handler runs: it is deleted once the handler returns.
    bool m_discardWhenIdle = false;
};

} // namespace tamrel
