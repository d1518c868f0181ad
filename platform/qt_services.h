// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The non-drawing services on Qt: fonts, event pump, modal dialogs, clock.

#include "platform_services.h"

#include <QFont>
#include <QString>

#include <functional>
#include <memory>

class QTimer;
class QWidget;

namespace tamrel {

// "MS Sans Serif" in the given size, mapped to a metric-compatible sans serif (Liberation Sans) where
// the original is missing. Sizes are points at 96 dpi, turned into pixels so every text keeps its
// place on the fixed layout whatever the screen's logical DPI.
QFont programFont(double points, bool bold = false, bool italic = false);
// Registers the font substitution once at start-up.
void installFontSubstitutes();

// UTF-8 from the simulation to Qt; a CR (13), alone or followed by LF, becomes a line break.
QString toDisplayText(std::string_view text);

class QtEventPump final : public EventPump {
public:
    // beforePump runs first at every pump (the canvas flushes its dirty region there).
    explicit QtEventPump(std::function<void()> beforePump = {});
    ~QtEventPump() override;
    void pump() override;
    void waitForEvents() override;

private:
    static constexpr int kLongestWaitMs = 100;

    std::function<void()> m_beforePump;
    std::unique_ptr<QTimer> m_wakeUp;
};

class QtDialogs final : public Dialogs {
public:
    // Dialogs are parented to the given window (may be null) so they stay above it.
    explicit QtDialogs(QWidget* parent = nullptr);
    void setParentWindow(QWidget* parent);
    std::string inputBox(std::string_view prompt, std::string_view title, std::string_view defaultAnswer,
                         int leftTwips, int topTwips) override;
    void messageBox(std::string_view text, std::string_view title) override;

private:
    QWidget* m_parent;
};

class QtClock final : public Clock {
public:
    double secondsSinceMidnight() override;
    double monotonicSeconds() override;
    void pause(double seconds) override;
};

} // namespace tamrel
