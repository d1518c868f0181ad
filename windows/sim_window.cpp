// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim_window.h"

#include "idle_scene.h"
#include "picture_export.h"
#include "qt_canvas.h"
#include "speed_scroll_bar.h"
#include "x11_window_hints.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextEdit>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

namespace tamrel {

namespace {

// A push button whose caption wraps within it, as the tall leave buttons need; the mnemonic still
// works because the caption is set as the button's text.
class WrappingButton final : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        const QString caption = option.text;
        option.text.clear();
        painter.drawControl(QStyle::CE_PushButton, option);
        int flags = Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;
        if (!style()->styleHint(QStyle::SH_UnderlineShortcut, &option, this))
            flags |= Qt::TextHideMnemonic;
        const QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
        style()->drawItemText(&painter, area, flags, option.palette, isEnabled(), caption,
                              QPalette::ButtonText);
    }
};

enum class Kind { Button, WrappingButton, ScrollBar, TextBox, MultiLineTextBox, Panel };

// The read-out and the mode text are pure red, unlike the picture's 254.
constexpr Colour kTextRed{255, 0, 0};

// Left is fast, right is slow: the value multiplies the wait of every step.
constexpr int kSpeedMinimum = 10;
constexpr int kSpeedMaximum = 100;
constexpr int kSpeedStart = 50;

struct UnitRect {
    double left;
    double top;
    double width;
    double height;
};

struct ControlRow {
    const char* name;
    Kind kind;
    // UTF-8; in multi-line boxes CR LF ends a line.
    const char* caption;
    UnitRect rect;
    // Points; 0 keeps the window's font.
    double fontPoints = 0;
    bool bold = false;
    std::optional<Colour> textColour = {};
    std::optional<Colour> backColour = {};
    // Multi-line boxes only.
    bool centred = false;
    bool framed = true;
    bool hidden = false;
    // Place in the keyboard's tab order.
    int tab = 0;
};

// In the order they are made, which is their stacking order: Picture1 lies beneath all the others.
constexpr std::array kControls{
    ControlRow{.name = "Picture1", .kind = Kind::Panel, .caption = "",
               .rect = {171.40, 340.66, 449.18, 56.54}, .backColour = kLightYellow, .tab = 7},
    ControlRow{.name = "cmdStart", .kind = Kind::Button, .caption = kStartCaption,
               .rect = {385.01, 346.25, 102.16, 34.21}, .fontPoints = 13.5, .bold = true, .tab = 0},
    ControlRow{.name = "cmdzuruck", .kind = Kind::Button, .caption = "nochmal(+Weiter)",
               .rect = {385.01, 379.76, 102.16, 17.45}, .tab = 10},
    ControlRow{.name = "cmdNeu", .kind = Kind::WrappingButton,
               .caption = " &Untermenü         Hauptmenü    Ende", .rect = {298.05, 346.25, 81.90, 48.87},
               .tab = 6},
    ControlRow{.name = "cmdtext", .kind = Kind::Button, .caption = "Text",
               .rect = {243.17, 346.25, 48.13, 34.21}, .tab = 5},
    ControlRow{.name = "cmdDruck", .kind = Kind::Button, .caption = "&Drucker",
               .rect = {182.37, 346.25, 54.88, 34.21}, .tab = 3},
    ControlRow{.name = "cmdEnde", .kind = Kind::WrappingButton, .caption = " &Hauptmenü            Ende",
               .rect = {229.66, 299.48, 75.15, 34.21}, .hidden = true, .tab = 1},
    ControlRow{.name = "hsbSpeed", .kind = Kind::ScrollBar, .caption = "",
               .rect = {493.09, 368.59, 122.43, 23.04}, .tab = 2},
    ControlRow{.name = "lblSchnell", .kind = Kind::MultiLineTextBox,
               .caption = "Kurz-Halt:    Klick unten  \r\nschnell              langsam\r\n",
               .rect = {493.93, 346.25, 122.43, 23.04}, .fontPoints = 8.25, .centred = true, .tab = 4},
    ControlRow{.name = "txtIA", .kind = Kind::TextBox, .caption = " ",
               .rect = {352.08, 318.32, 195.88, 17.45},
               .fontPoints = 12, .bold = true, .textColour = kTextRed, .hidden = true, .tab = 9},
    ControlRow{.name = "txtFR", .kind = Kind::MultiLineTextBox, .caption = " \r\n",
               .rect = {50.66, 341.36, 95.41, 50.96}, .textColour = kTextRed, .backColour = kWhite,
               .framed = false, .tab = 8},
};

QWidget* makeButton(QPushButton* button)
{
    button->setAutoDefault(false);
    return button;
}

QWidget* makeScrollBar(QWidget* parent)
{
    auto* bar = new SpeedScrollBar(parent);
    bar->setRange(kSpeedMinimum, kSpeedMaximum);
    bar->setValue(kSpeedStart);
    bar->setSingleStep(1);
    bar->setPageStep(1);
    bar->setFocusPolicy(Qt::StrongFocus);
    return bar;
}

// The label beside the scroll bar is an editable box like the mode text: both show their text as
// given, without scroll bars, and pass the tab key on.
QWidget* makeMultiLineTextBox(QWidget* parent, const ControlRow& row)
{
    auto* box = new QTextEdit(parent);
    box->setAcceptRichText(false);
    box->setTabChangesFocus(true);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->document()->setDocumentMargin(1);
    if (!row.framed)
        box->setFrameShape(QFrame::NoFrame);
    if (row.centred)
        box->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));
    box->setPlainText(toDisplayText(row.caption));
    return box;
}

QWidget* makeWidget(QWidget* parent, const ControlRow& row)
{
    const QString caption = toDisplayText(row.caption);
    switch (row.kind) {
    case Kind::Button:
        return makeButton(new QPushButton(caption, parent));
    case Kind::WrappingButton:
        return makeButton(new WrappingButton(caption, parent));
    case Kind::ScrollBar:
        return makeScrollBar(parent);
    case Kind::TextBox: {
        auto* box = new QLineEdit(caption, parent);
        box->setReadOnly(true);
        return box;
    }
    case Kind::MultiLineTextBox:
        return makeMultiLineTextBox(parent, row);
    case Kind::Panel: {
        auto* panel = new QWidget(parent);
        panel->setAutoFillBackground(true);
        return panel;
    }
    }
    return nullptr;
}

QWidget* makeControl(QWidget* parent, const ControlRow& row)
{
    QWidget* widget = makeWidget(parent, row);
    widget->setObjectName(QLatin1String(row.name));
    widget->setGeometry(canvasUnitsToPixels(row.rect.left, row.rect.top, row.rect.width, row.rect.height));
    if (row.fontPoints > 0)
        widget->setFont(programFont(row.fontPoints, row.bold));
    if (row.textColour || row.backColour) {
        QPalette palette = widget->palette();
        if (row.textColour)
            palette.setColor(QPalette::Text, toQColor(*row.textColour));
        // A panel shows its window colour, a text box its base.
        if (row.backColour)
            palette.setColor(row.kind == Kind::Panel ? QPalette::Window : QPalette::Base,
                             toQColor(*row.backColour));
        widget->setPalette(palette);
    }
    if (row.hidden)
        widget->hide();
    return widget;
}

template <typename T>
T* made(const std::map<std::string_view, QWidget*>& controls, std::string_view name)
{
    T* widget = qobject_cast<T*>(controls.at(name));
    Q_ASSERT(widget);
    return widget;
}

} // namespace

// The controls that the Start handler and the sweep reach, on the window's widgets.
class SimWindowControls final : public SimControls {
public:
    SimWindowControls(QPushButton& start, QPushButton& again, QLineEdit& readout, QTextEdit& modeText,
                      SpeedScrollBar& speed)
        : m_start(start), m_again(again), m_readout(readout), m_modeText(modeText), m_speed(speed)
    {
    }

    void setCaption(Control control, std::string_view caption) override { setText(control, caption); }

    void setText(Control control, std::string_view text) override
    {
        const QString display = toDisplayText(text);
        switch (control) {
        case Control::Start:
            m_start.setText(display);
            return;
        case Control::Again:
            m_again.setText(display);
            return;
        case Control::Readout:
            m_readout.setText(display);
            return;
        case Control::ModeText:
            m_modeText.setPlainText(display);
            return;
        case Control::Speed:
            break;
        }
        // The scroll bar shows no text: a caller that gives it one meant another control.
        Q_ASSERT_X(false, "SimWindowControls::setText", "this control has no text");
    }

    void setVisible(Control control, bool visible) override { widget(control).setVisible(visible); }
    void setEnabled(Control control, bool enabled) override { widget(control).setEnabled(enabled); }
    int speedValue() const override { return m_speed.value(); }
    void setSpeedValue(int value) override { m_speed.setValue(value); }
    bool speedHeld() const override { return m_speed.held(); }

private:
    QWidget& widget(Control control) const
    {
        switch (control) {
        case Control::Start:
            return m_start;
        case Control::Again:
            return m_again;
        case Control::Readout:
            return m_readout;
        case Control::ModeText:
            return m_modeText;
        case Control::Speed:
            break;
        }
        return m_speed;
    }

    QPushButton& m_start;
    QPushButton& m_again;
    QLineEdit& m_readout;
    QTextEdit& m_modeText;
    SpeedScrollBar& m_speed;
};

SimWindow::SimWindow(const MenuState& menu, WindowServices services, QWidget* parent)
    : QWidget(parent, kTitleOnlyWindow)
    , m_menu(menu)
    , m_services(std::move(services))
    , m_pump([this] { m_canvas->flush(); })
{
    setObjectName(QStringLiteral("frmTamrel2"));
    keepTitleOnlyFrame(*this);
    setWindowTitle(QStringLiteral("Tamrel-Quisbo-Experiment"));
    setFont(programFont(kWindowFontPoints));
    setFixedSize(units::kCanvasPixelWidth, units::kCanvasPixelHeight);
    buildControls();

    m_controller = std::make_unique<StartController>(StartServices{
        *m_canvas, m_pump, m_services.dialogs, *m_controls, m_services.random, m_services.clock, m_menu,
        m_flags, [this] { leaveToMenu(); }});
    new PictureExport(*this, *m_canvas, *m_controller, m_services);
}

SimWindow::~SimWindow() = default;

SimControls& SimWindow::controls() const
{
    return *m_controls;
}

bool SimWindow::speedHeld() const
{
    return m_hsbSpeed->held();
}

void SimWindow::buildControls()
{
    // Made first, so every control lies above it.
    m_canvas = new QtCanvas(this);
    m_canvas->setObjectName(QStringLiteral("canvas"));
    m_canvas->setGeometry(0, 0, units::kCanvasPixelWidth, units::kCanvasPixelHeight);

    std::map<std::string_view, QWidget*> controls;
    for (const ControlRow& row : kControls)
        controls[row.name] = makeControl(this, row);

    std::vector<const ControlRow*> tabOrder;
    for (const ControlRow& row : kControls)
        tabOrder.push_back(&row);
    std::ranges::sort(tabOrder, {}, &ControlRow::tab);
    for (std::size_t i = 1; i < tabOrder.size(); ++i)
        setTabOrder(controls.at(tabOrder[i - 1]->name), controls.at(tabOrder[i]->name));

    m_cmdStart = made<QPushButton>(controls, "cmdStart");
    m_cmdStart->setDefault(true);
    m_hsbSpeed = made<SpeedScrollBar>(controls, "hsbSpeed");
    auto* cmdzuruck = made<QPushButton>(controls, "cmdzuruck");
    m_controls = std::make_unique<SimWindowControls>(*m_cmdStart, *cmdzuruck,
                                                     *made<QLineEdit>(controls, "txtIA"),
                                                     *made<QTextEdit>(controls, "txtFR"), *m_hsbSpeed);

    connect(m_cmdStart, &QPushButton::clicked, this, &SimWindow::startClicked);
    connect(made<QPushButton>(controls, "cmdtext"), &QPushButton::clicked, this, &SimWindow::showHelp);
    connect(made<QPushButton>(controls, "cmdDruck"), &QPushButton::clicked, this, &SimWindow::printPicture);
    connect(cmdzuruck, &QPushButton::clicked, this, [this] { m_flags.HH = 1; });
    connect(made<QPushButton>(controls, "cmdNeu"), &QPushButton::clicked, this, &SimWindow::leaveToMenu);
    connect(made<QPushButton>(controls, "cmdEnde"), &QPushButton::clicked, this, &SimWindow::leaveToMenu);
}

void SimWindow::load()
{
    centreOnScreen(*this);
    new CentreWhenFramed(*this);
    drawIdleScene(*m_canvas, m_services.random);
    m_canvas->flush();
    m_cmdStart->setEnabled(true);
    m_cmdStart->setFocus();
}

void SimWindow::startClicked()
{
    m_controller->onStartClick();
    // Still busy: this click came inside the handler's own pump and was dropped; the handler that
    // runs below it finishes the window's part when it returns.
    if (m_controller->busy())
        return;
    if (m_discardWhenIdle) {
        deleteLater();
        return;
    }
    m_canvas->flush();
}

void SimWindow::showHelp()
{
    m_services.dialogs.messageBox(helpText(), kHelpTitle);
    m_controller->helpClosed();
}

void SimWindow::printPicture()
{
    m_canvas->captureBackground();
    reportPrintProblem(m_services.dialogs, m_services.print(*this));
}

void SimWindow::leaveToMenu()
{
    if (leave())
        emit left();
}

void SimWindow::unloadForEnd()
{
    leave();
}

bool SimWindow::leave()
{
    // Unloading runs the unload handler, which leaves too: only the first way in takes effect.
    if (m_leaving)
        return false;
    m_leaving = true;
    m_flags.HALT = -1;
    unload();
    discard();
    return true;
}

void SimWindow::unload()
{
    hide();
}

void SimWindow::discard()
{
    if (m_controller->busy())
        m_discardWhenIdle = true;
    else
        deleteLater();
}

void SimWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    leaveToMenu();
}

void SimWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Enter presses the focused button, or else the default button.
    auto* focused = qobject_cast<QPushButton*>(focusWidget());
    QPushButton* target = focused ? focused : m_cmdStart;
    if (target->isVisible() && target->isEnabled())
        target->click();
}


} // namespace tamrel
