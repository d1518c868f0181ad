// SPDX-License-Identifier: GPL-3.0-or-later
#include "start_controller.h"

#include "answer_number.h"
#include "picture_text.h"
#include "run_scene.h"

#include <string>

namespace tamrel {

// CR breaks the prompt's lines; the titles of D3 and D4 start with two of them.
const ParameterDialog parameter::kStep{
    "Stufen von Ub in V \r\rzwischen 1 .. <1> .. 4 V\r\rEmpfohlen 1 V",
    "Stufen der Beschleunigungs-Spannung ", "1", 1.0, 4.0};
const ParameterDialog parameter::kUB{
    "Beschleunigungs-Spannung Ub in V \r\rzwischen 1 .. <10.5> .. 30 V\r\rEmpfohlen 10.5 V",
    "Beschleunigungs-Spannung Ub", "10.5", 1.0, 30.0};
const ParameterDialog parameter::kUG{
    "Gegen-Spannung Ug in V \r\rzwischen 0 .. <2> .. 10 V\r\rEmpfohlen 2 V",
    "\r\rGegen-Spannung Ug", "2", 0.0, 10.0};
const ParameterDialog parameter::kSE{
    "Stoß-Erwartung SE, steigt mit Temperatur\r\rzwischen 0 .. <.3> .. 1\r\rEmpfohlen .3",
    "\r\rStoß-Erwartung SE", ".3", 0.0, 1.0};

namespace {

constexpr const char* kModeAText = "a) Eine Beschleunigungs-Spannung Ub wählbar";
constexpr const char* kModeBText = "b) Spannung   Ub steigt    von 1 V auf 30 V   schrittweise";

// Below this scroll value a step does not wait; above it region 1 also pumps events.
constexpr int kPacedSpeed = 20;
constexpr int kSweepSpeed = 10;
constexpr int kRunSpeed = 50;

} // namespace

class StartController::Hooks final : public RunHooks {
public:
    explicit Hooks(StartController& controller) : m_c(controller) {}

    void stepWait() override { m_c.waitOneStep(); }
    bool regionOnePump() override
    {
        return m_c.m_s.controls.speedValue() > kPacedSpeed && m_c.pumpDuringRun();
    }
    bool againCheck() override { return m_c.takeAgainRequest(); }
    bool regionTwoPump() override { return m_c.pumpDuringRun(); }

private:
    StartController& m_c;
};

StartController::StartController(StartServices services)
    : m_s(std::move(services)), m_waiter(pacedWait())
{
}

void StartController::setStepWaiter(StepWaiter waiter)
{
    m_waiter = waiter ? std::move(waiter) : pacedWait();
}

StartController::StepWaiter StartController::pacedWait()
{
    return [this](std::int64_t MDELAY) { m_pacer.wait(m_s.clock, waitSeconds(MDELAY, m_DTT)); };
}

void StartController::onStartClick()
{
    // A click handled inside one of this handler's own pumps is dropped: the handler never runs
    // inside itself.
    if (m_busy)
        return;
    m_busy = true;
    struct ClearBusy {
        bool& busy;
        ~ClearBusy() { busy = false; }
    } clearBusy{m_busy};

    m_s.flags.HALT = 0;
    m_E9 = m_s.menu.E9;
    m_DTT = m_s.menu.DTT;
    if (m_E9 == 0)
        m_s.controls.setText(Control::ModeText, kModeAText);
    else if (m_E9 == 1)
        m_s.controls.setText(Control::ModeText, kModeBText);

    Next next = Next::Return;
    switch (m_phase) {
    case Phase::Fresh:
        next = Next::FirstClick;
        break;
    case Phase::RunShown:
        next = Next::AfterRun;
        break;
    case Phase::Preparing:
        next = Next::ClearForNext;
        break;
    case Phase::CurveShown:
        break;
    }

    // Starting over with new values and the next run of a sweep are iterations here, so a long sweep
    // or many again requests never deepen the stack.
    while (next != Next::Return) {
        switch (next) {
        case Next::FirstClick:
            next = firstClick();
            break;
        case Next::ParameterEntry:
            next = enterParameters();
            break;
        case Next::RunStart:
            next = startRun();
            break;
        case Next::AfterRun:
            next = afterRun();
            break;
        case Next::ClearForNext:
            next = clearForNext();
            break;
        case Next::Return:
            break;
        }
    }
}

void StartController::helpClosed()
{
    m_s.controls.setCaption(Control::Start, kStartCaption);
}

StartController::Next StartController::firstClick()
{
    m_s.controls.setCaption(Control::Start, kStartCaptionRunning);
    m_s.controls.setEnabled(Control::Start, false);
    m_s.random.seed(m_s.clock.secondsSinceMidnight());
    const bool completed = drawIntroSweep(m_s.canvas, [this] {
        m_s.pump.pump();
        return windowLeft();
    });
    return completed ? Next::ParameterEntry : Next::Return;
}

StartController::Next StartController::enterParameters()
{
    m_s.controls.setText(Control::Readout, "");
    m_s.controls.setVisible(Control::Readout, false);

    double UB = kFirstSweepVolts;
    if (modeB()) {
        m_s.controls.setSpeedValue(kSweepSpeed);
        const auto step = ask(parameter::kStep);
        if (!step)
            return leave();
        m_STUF = *step;
    } else {
        const auto ub = ask(parameter::kUB);
        if (!ub)
            return leave();
        UB = *ub;
        m_s.controls.setSpeedValue(kRunSpeed);
    }
    const auto UG = ask(parameter::kUG);
    if (!UG)
        return leave();
    const auto SE = ask(parameter::kSE);
    if (!SE)
        return leave();

    m_s.canvas.clear();
    prepareRun(m_run, UB, *UG, *SE);
    return Next::RunStart;
}

StartController::Next StartController::leave()
{
    m_s.controls.setVisible(Control::Start, false);
    // The window is gone after this: nothing of it may be touched any more.
    m_s.leaveToMenu();
    return Next::Return;
}

std::optional<double> StartController::ask(const ParameterDialog& dialog)
{
    for (;;) {
        const std::string answer = m_s.dialogs.inputBox(dialog.prompt, dialog.title, dialog.defaultAnswer,
                                                        parameter::kLeftTwips, parameter::kTopTwips);
        if (answer.empty())
            return std::nullopt;
        // A number too large for a double counts as out of range.
        const auto value = answerValue(answer);
        if (value && *value >= dialog.lowest && *value <= dialog.highest)
            return value;
        // The same dialog comes again without a word on the screen; a listener is told why.
        announce(rejectedAnswerAnnouncement(dialog));
    }
}

StartController::Next StartController::startRun()
{
    drawRunScene(m_s.canvas, m_run);
    m_s.pump.pump();
    if (windowLeft())
        return Next::Return;
    if (takeAgainRequest())
        return Next::ParameterEntry;
    m_s.controls.setEnabled(Control::Start, false);

    Hooks hooks(*this);
    switch (runElectrons(m_run, m_s.canvas, m_s.random, hooks)) {
    case RunOutcome::Aborted:
        return Next::Return;
    case RunOutcome::AgainRequested:
        return Next::ParameterEntry;
    case RunOutcome::RunEnded:
        break;
    }

    m_s.controls.setVisible(Control::Readout, true);
    if (modeB())
        return sweepStep();
    m_s.controls.setText(Control::Readout, "Auffängerstrom Ia: " + std::to_string(m_run.IA));
    m_phase = Phase::RunShown;
    m_s.controls.setEnabled(Control::Start, true);
    m_s.controls.setVisible(Control::Again, true);
    announce(runAnnouncement(m_run));
    return Next::Return;
}

StartController::Next StartController::afterRun()
{
    if (takeAgainRequest())
        return Next::ParameterEntry;
    m_phase = Phase::Preparing;
    return Next::ClearForNext;
}

StartController::Next StartController::clearForNext()
{
    m_s.canvas.clear();
    return modeB() ? drawCurve() : Next::ParameterEntry;
}

StartController::Next StartController::sweepStep()
{
    const double ranAt = m_run.UB;
    m_run.UB += m_STUF;
    if (const auto k = currentIndex(m_run.UB)) {
        m_IAR[*k] = m_run.IA;
        m_entryVolts[*k] = ranAt;
    }
    // The blank background first: it drops a picture the print button may have captured, so the
    // clear shows plain white and the next run is not drawn over the old picture.
    m_s.canvas.useBlankBackground();
    m_s.canvas.clear();
    m_s.controls.setText(Control::Readout, "Letzter Auffängerstrom: " + std::to_string(m_run.IA));
    restartRunAt(m_run, m_run.UB);
    return m_run.UB > kLastSweepVolts ? Next::AfterRun : Next::RunStart;
}

StartController::Next StartController::drawCurve()
{
    m_s.canvas.useBlankBackground();
    m_s.controls.setText(Control::Readout, "");
    drawCurrentCurve(m_s.canvas, m_IAR, m_run, m_STUF);

    m_s.pump.pump();
    if (windowLeft())
        return Next::Return;
    if (takeAgainRequest())
        return Next::ParameterEntry;
    m_phase = Phase::CurveShown;
    m_s.controls.setVisible(Control::Start, false);
    m_s.controls.setVisible(Control::Again, false);
    // Once for the whole sweep: its thirty counts are told by the picture's text, not one by one.
    announce(curveAnnouncement(m_STUF));
    return Next::Return;
}

bool StartController::takeAgainRequest()
{
    if (m_s.flags.HH != 1)
        return false;
    m_s.flags.HH = 0;
    m_s.controls.setEnabled(Control::Start, true);
    return true;
}

void StartController::announce(const std::string& text) const
{
    if (m_s.announce)
        m_s.announce(text);
}

bool StartController::pumpDuringRun()
{
    m_s.pump.pump();
    // The Kurz-Halt: while the mouse is held on the scroll bar the run stands still, but the window
    // keeps handling its events (and can still be left).
    while (!windowLeft() && m_s.controls.speedHeld())
        m_s.pump.waitForEvents();
    return windowLeft();
}

void StartController::waitOneStep()
{
    const int speed = m_s.controls.speedValue();
    if (speed >= kPacedSpeed)
        m_waiter(waitCount(m_DTT, speed));
}

} // namespace tamrel
