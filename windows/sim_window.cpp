#include "sim_window.h"

#include "qt_canvas.h"
#include "speed_scroll_bar.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextEdit>

#include <array>
#include <string>

namespace tamrel {

namespace {

struct SceneText {
    double x;
    double y;
    const char* text;
};

// The explanations under the title, then the labels of the tube, each printed at its own position.
constexpr SceneText kExplanations[] = {
    {10, 30, "Elektronen werden von der Katode (-) zum Netz N+ beschleunigt."},
    {10, 50, "Ab der Energie 4,9 eV regen sie unterwegs Hg-Atome durch Stoß umso eher an, "},
    {10, 70, "je höher die Temperatur, je dichter der Hg-Dampf, also je größer die Stoßerwartung SE ist."},
};
constexpr SceneText kLabels[] = {
    {10, 100, "Katode (-)"},
    {150, 120, "ruhende Hg - Atome"},
    {515, 80, "Netz N+"},
    {575, 65, "Auffänger"},
    {610, 80, "A(-)"},
    {5, 150,
     "<---------------- Beschleunigungsspannung Ub zwischen Katode (-) und Netz(+) "
     "----------------->"},
    {550, 150, "<---------------->"},
    {550, 160, "Gegen-"},
    {550, 175, "spannung Ug"},
    {550, 190, "zwischen"},
    {550, 205, "N+ und A-"},
    {10, 180, "Bei unelastischen Stößen verlieren die Elektronen 4,9 eV Energie."},
    {10, 200, "Dann können sie nach dem Netz die Gegenspannung Ug zum Auffänger A(-)"},
    {10, 220, "oft nicht mehr überwinden und werden zum Netz N(+) zurückgezogen."},
    {10, 240, "Andernfalls fliegen sie zum  Auffänger A(-) und erzeugen so den"},
    {10, 260, "Auffängerstrom Ia, der im Versuch gemessen wird."},
};

constexpr const char* kSceneTitle = "  T A M R E L - Q U I S B O - E X P E R I M E N T";

constexpr const char* kHelpTitle = "Hinweise zum Bild (weiter an Start-Taste)";
constexpr std::array kHelpPieces{
    "Sie geben ein: a) Beschleunigungsspannung Ub Katode - Gitter   ",
    "b) Gegenspannung Ug zwischen Gitter und Auffänger für die Strommessung Ia. ",
    "c) Wert für die Stoßwahrscheinlichkeit SE. Diese steigt mit dem Dampfdruck ",
    "    in der Röhre, also der Temperatur. Im Vakuum wäre sie null.",
    "Sie sehen den Lauf des Elekrons. Da die Punktabstände in gleichen Zeiten ",
    "ausgegeben werden, nehmen sie mit der Geschwindigkeit zu.  ",
    "Kleine Abweichungen von der geraden Bahn rühren von e l a s t i s c h e n  Stößen,",
    "die ohne Energie-Verlust stattfinden. ",
    "Die wichtigen  u n e l a s t i s c h e n  Stöße sind durch rote Kreise markiert.",
    "Dabei verliert das Elektron 4,9 eV Energie, wird abgelenkt und langsamer.",
    "Die Elektronen, die trotzdem den Auffänger erreichen, erzeugen den Auffängerstrom  Ia.",
    "Er wird nach jedem Lauf unten ausgegeben.",
};

constexpr int kRestingAtoms = 601;
constexpr double kGridRadius = 2.0;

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

template <typename Button = QPushButton>
Button* makeButton(QWidget* parent, const char* name, const QString& caption, QRect geometry)
{
    auto* button = new Button(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    button->setGeometry(geometry);
    return button;
}

std::string helpText()
{
    std::string text;
    for (const char* piece : kHelpPieces) {
        if (!text.empty())
            text += "\r\r";
        text += piece;
    }
    return text;
}

} // namespace

void drawIdleScene(Canvas& canvas, RandomSource& random)
{
    canvas.setFontSize(14);
    printAt(canvas, 160, 5, kSceneTitle);
    // 12 pt stays for everything drawn later in this window.
    canvas.setFontSize(12);
    for (const SceneText& line : kExplanations)
        printAt(canvas, line.x, line.y, line.text);

    canvas.drawBox(2, 100, 5, 150, kRed);
    canvas.drawBox(630, 100, 635, 150, kBlue);
    for (int y = 100; y <= 148; y += 8)
        canvas.drawCircle(550, y, kGridRadius, kBlue);

    for (const SceneText& label : kLabels)
        printAt(canvas, label.x, label.y, label.text);

    // The generator is not seeded here: the first visit after start-up shows the same pattern each
    // time, later visits continue the sequence.
    for (int i = 0; i < kRestingAtoms; ++i) {
        const double r1 = random.next();
        const double r2 = random.next();
        canvas.drawPoint(10 + 620 * r1, 100 + 50 * r2, canvas.foreColour());
    }
}

SimWindow::SimWindow(const MenuState& menu, WindowServices services, QWidget* parent)
    : QWidget(parent, kTitleOnlyWindow)
    , m_menu(menu)
    , m_services(std::move(services))
    , m_pump([this] { m_canvas->flush(); })
{
    setObjectName(QStringLiteral("frmTamrel2"));
    setWindowTitle(QStringLiteral("Tamrel-Quisbo-Experiment"));
    setFont(programFont(9.75));
    setFixedSize(units::kCanvasPixelWidth, units::kCanvasPixelHeight);
    buildControls();

    m_controller = std::make_unique<StartController>(StartServices{
        *m_canvas, m_pump, m_services.dialogs, *this, m_services.random, m_services.clock, m_menu, m_flags,
        [this] { leaveToMenu(); }});
}

SimWindow::~SimWindow() = default;

void SimWindow::buildControls()
{
    m_canvas = new QtCanvas(this);
    m_canvas->setObjectName(QStringLiteral("canvas"));
    m_canvas->setGeometry(0, 0, units::kCanvasPixelWidth, units::kCanvasPixelHeight);

    // Made first after the canvas, so every other control lies above it.
    m_picture1 = new QWidget(this);
    m_picture1->setObjectName(QStringLiteral("Picture1"));
    m_picture1->setGeometry(canvasUnitsToPixels(171.40, 340.66, 449.18, 56.54));
    m_picture1->setAutoFillBackground(true);
    QPalette yellow = m_picture1->palette();
    yellow.setColor(QPalette::Window, QColor(255, 255, 192));
    m_picture1->setPalette(yellow);

    m_cmdStart = makeButton(this, "cmdStart", QStringLiteral("&Weiter"),
                            canvasUnitsToPixels(385.01, 346.25, 102.16, 34.21));
    m_cmdStart->setDefault(true);
    m_cmdStart->setFont(programFont(13.5, true));
    m_cmdzuruck = makeButton(this, "cmdzuruck", QStringLiteral("nochmal(+Weiter)"),
                             canvasUnitsToPixels(385.01, 379.76, 102.16, 17.45));
    m_cmdNeu = makeButton<WrappingButton>(this, "cmdNeu",
                                          QStringLiteral(" &Untermenü         Hauptmenü    Ende"),
                                          canvasUnitsToPixels(298.05, 346.25, 81.90, 48.87));
    m_cmdtext = makeButton(this, "cmdtext", QStringLiteral("Text"),
                           canvasUnitsToPixels(243.17, 346.25, 48.13, 34.21));
    m_cmdDruck = makeButton(this, "cmdDruck", QStringLiteral("&Drucker"),
                            canvasUnitsToPixels(182.37, 346.25, 54.88, 34.21));
    m_cmdEnde = makeButton<WrappingButton>(this, "cmdEnde", QStringLiteral(" &Hauptmenü            Ende"),
                                           canvasUnitsToPixels(229.66, 299.48, 75.15, 34.21));
    m_cmdEnde->hide();

    // Left is fast, right is slow: the value multiplies the wait of every step.
    m_hsbSpeed = new SpeedScrollBar(this);
    m_hsbSpeed->setObjectName(QStringLiteral("hsbSpeed"));
    m_hsbSpeed->setGeometry(canvasUnitsToPixels(493.09, 368.59, 122.43, 23.04));
    m_hsbSpeed->setRange(10, 100);
    m_hsbSpeed->setValue(50);
    m_hsbSpeed->setSingleStep(1);
    m_hsbSpeed->setPageStep(1);
    m_hsbSpeed->setFocusPolicy(Qt::StrongFocus);

    m_lblSchnell = new QTextEdit(this);
    m_lblSchnell->setObjectName(QStringLiteral("lblSchnell"));
    m_lblSchnell->setGeometry(canvasUnitsToPixels(493.93, 346.25, 122.43, 23.04));
    m_lblSchnell->setFont(programFont(8.25));
    m_lblSchnell->setAcceptRichText(false);
    m_lblSchnell->setTabChangesFocus(true);
    m_lblSchnell->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_lblSchnell->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_lblSchnell->document()->setDocumentMargin(1);
    m_lblSchnell->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));
    m_lblSchnell->setPlainText(
        toDisplayText("Kurz-Halt:    Klick unten  \r\nschnell              langsam\r\n"));

    QPalette red = palette();
    red.setColor(QPalette::Text, QColor(255, 0, 0));

    m_txtIA = new QLineEdit(QStringLiteral(" "), this);
    m_txtIA->setObjectName(QStringLiteral("txtIA"));
    m_txtIA->setGeometry(canvasUnitsToPixels(352.08, 318.32, 195.88, 17.45));
    m_txtIA->setReadOnly(true);
    m_txtIA->setFont(programFont(12, true));
    m_txtIA->setPalette(red);
    m_txtIA->hide();

    m_txtFR = new QTextEdit(this);
    m_txtFR->setObjectName(QStringLiteral("txtFR"));
    m_txtFR->setGeometry(canvasUnitsToPixels(50.66, 341.36, 95.41, 50.96));
    m_txtFR->setAcceptRichText(false);
    m_txtFR->setTabChangesFocus(true);
    m_txtFR->setFrameShape(QFrame::NoFrame);
    m_txtFR->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_txtFR->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_txtFR->document()->setDocumentMargin(1);
    QPalette whiteRed = red;
    whiteRed.setColor(QPalette::Base, Qt::white);
    m_txtFR->setPalette(whiteRed);
    m_txtFR->setPlainText(toDisplayText(" \r\n"));

    const std::array<QWidget*, 11> tabOrder{m_cmdStart,  m_cmdEnde, m_hsbSpeed, m_cmdDruck,
                                            m_lblSchnell, m_cmdtext, m_cmdNeu,   m_picture1,
                                            m_txtFR,     m_txtIA,   m_cmdzuruck};
    for (std::size_t i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    connect(m_cmdStart, &QPushButton::clicked, this, &SimWindow::startClicked);
    connect(m_cmdtext, &QPushButton::clicked, this, &SimWindow::showHelp);
    connect(m_cmdDruck, &QPushButton::clicked, this, &SimWindow::printPicture);
    connect(m_cmdzuruck, &QPushButton::clicked, this, [this] { m_flags.HH = 1; });
    connect(m_cmdNeu, &QPushButton::clicked, this, &SimWindow::leaveToMenu);
    connect(m_cmdEnde, &QPushButton::clicked, this, &SimWindow::leaveToMenu);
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
    // A click that reaches the button while its own handler pumps events is not a new click.
    if (m_controller->busy())
        return;
    m_controller->onStartClick();
    if (m_discardWhenIdle) {
        deleteLater();
        return;
    }
    m_canvas->flush();
}

void SimWindow::showHelp()
{
    m_services.dialogs.messageBox(helpText(), kHelpTitle);
    m_cmdStart->setText(QStringLiteral("&Weiter"));
}

void SimWindow::printPicture()
{
    m_canvas->captureBackground();
    const PrintResult result = m_services.print(*this);
    if (result != PrintResult::Printed)
        m_services.reportPrintProblem(this, result);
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

QWidget* SimWindow::widgetFor(Control control) const
{
    switch (control) {
    case Control::Start:
        return m_cmdStart;
    case Control::Again:
        return m_cmdzuruck;
    case Control::Readout:
        return m_txtIA;
    case Control::ModeText:
        return m_txtFR;
    case Control::Speed:
        return m_hsbSpeed;
    }
    return nullptr;
}

void SimWindow::setCaption(Control control, std::string_view caption)
{
    setText(control, caption);
}

void SimWindow::setText(Control control, std::string_view text)
{
    const QString display = toDisplayText(text);
    switch (control) {
    case Control::Start:
        m_cmdStart->setText(display);
        break;
    case Control::Again:
        m_cmdzuruck->setText(display);
        break;
    case Control::Readout:
        m_txtIA->setText(display);
        break;
    case Control::ModeText:
        m_txtFR->setPlainText(display);
        break;
    case Control::Speed:
        break;
    }
}

void SimWindow::setVisible(Control control, bool visible)
{
    widgetFor(control)->setVisible(visible);
}

void SimWindow::setEnabled(Control control, bool enabled)
{
    widgetFor(control)->setEnabled(enabled);
}

int SimWindow::speedValue() const
{
    return m_hsbSpeed->value();
}

void SimWindow::setSpeedValue(int value)
{
    m_hsbSpeed->setValue(value);
}

bool SimWindow::speedHeld() const
{
    return m_hsbSpeed->held();
}

} // namespace tamrel
