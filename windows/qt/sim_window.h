// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// frmTamrel2: the simulation window. Its client area is the canvas; a strip of controls along the
// bottom starts and paces the simulation, shows the collector read-out, explains the picture, prints
// the window and leads back to the menu. A new instance is made at every mode choice and discarded
// when it is left, so the Start handler's state, the run record and the flags start afresh.

#include "menu_state.h"
#include "platform_services.h"
#include "qt_event_pump.h"
#include "start_controller.h"
#include "qt_windows.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLineEdit;
class QPushButton;

namespace tamrel {

class Announcement;
class CanvasTexts;
class QtCanvas;
class SimWindowControls;
class SpeedScrollBar;

class SimWindow final : public QWidget {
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
    // The values behind the result on show, which a screen reader reads after the picture's texts.
    std::string shownValues() const;
    const WindowFlags& flags() const { return m_flags; }
    const StartController& controller() const { return *m_controller; }
    // The controls as the Start handler reaches them.
    SimControls& controls() const;
    // True while the mouse button is held on the speed scroll bar (the "Kurz-Halt").
    bool speedHeld() const;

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

    // The dialogs as the window's handlers ask them: the canvas goes to the screen first, so the picture
    // beside the dialog is the whole picture so far, not one waiting for the next frame.
    class ShowingDialogs final : public Dialogs {
    public:
        ShowingDialogs(Dialogs& dialogs, std::function<void()> beforeDialog)
            : m_dialogs(dialogs), m_beforeDialog(std::move(beforeDialog))
        {
        }
        std::string inputBox(std::string_view prompt, std::string_view title, std::string_view defaultAnswer,
                             int leftTwips, int topTwips) override;
        void messageBox(std::string_view text, std::string_view title) override;

    private:
        Dialogs& m_dialogs;
        std::function<void()> m_beforeDialog;
    };

    const MenuState& m_menu;
    ShowingDialogs m_dialogs;
    WindowServices m_services;
    WindowFlags m_flags;
    QtCanvas* m_canvas = nullptr;
    // Everything is drawn through it, so the picture's texts are known.
    std::unique_ptr<CanvasTexts> m_texts;
    Announcement* m_announcement = nullptr;
    QLineEdit* m_txtIA = nullptr;
    QtEventPump m_pump;
    QPushButton* m_cmdStart = nullptr;
    SpeedScrollBar* m_hsbSpeed = nullptr;
    std::unique_ptr<SimWindowControls> m_controls;
    std::unique_ptr<StartController> m_controller;

    bool m_leaving = false;
    // Set when the window is left while the Start handler runs: it is deleted once the handler returns.
    bool m_discardWhenIdle = false;
};

} // namespace tamrel
