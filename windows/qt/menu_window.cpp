// SPDX-License-Identifier: GPL-3.0-or-later
#include "menu_window.h"

#include "backdrop_window.h"
#include "coloured_button.h"
#include "pacing.h"
#include "qt_fonts.h"
#include "qt_windows.h"
#include "x11_window_hints.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace tamrel {

namespace {

QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption, QRect geometry, QFont font)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setFont(font);
    label->setGeometry(geometry);
    return label;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, QRect geometry,
                        const QColor& backColour = {})
{
    auto* button = backColour.isValid() ? new ColouredButton(caption, backColour, parent) : new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setFont(programFont(12));
    button->setGeometry(geometry);
    return button;
}

} // namespace

MenuWindow::MenuWindow(MenuState& state, BackdropWindow& backdrop, std::function<double()> calibrate)
    : QWidget(&backdrop, kTitleOnlyWindow)
    , m_state(state)
    , m_backdrop(backdrop)
    , m_calibrate(std::move(calibrate))
{
    setObjectName(QStringLiteral("frmTamrel3"));
    keepTitleOnlyFrame(*this);
    setWindowTitle(QStringLiteral("Tamrel-Quisbo-Experiment"));
    // Both windows bear the same title; a listener is told which one has come up.
    setAccessibleName(QStringLiteral("Menü – Tamrel-Quisbo-Experiment"));
    setFont(programFont(kWindowFontPoints));
    setFixedSize(twipsToPixels(0, 0, 7500, 4335).size());

    makeLabel(this, "LabelNummer", QStringLiteral("Quanten-Niveaus im Atom"),
              twipsToPixels(720, 240, 3855, 375), programFont(12));
    QLabel* labelTitel =
        makeLabel(this, "LabelTitel",
                  QStringLiteral("10.   Tamrel-Quisbo-Experiment  Elektronenstoß  auf Hg-Atome "),
                  twipsToPixels(540, 900, 6255, 975), programFont(18, false, true));
    labelTitel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_cmda = makeButton(this, "cmda",
                        QStringLiteral("a) Elektronenlauf  für eine  Beschleunigungsspannung Ub     "),
                        twipsToPixels(240, 2160, 6855, 495), QColor(255, 192, 192));
    m_cmdb = makeButton(this, "cmdb",
                        QStringLiteral(" b)  Beschleunigungsspannung Ub von 1V ab in Stufen erhöht"),
                        twipsToPixels(240, 2820, 6855, 495), toQColor(kLightYellow));
    makeLabel(this, "lblTxt", QStringLiteral("Klicken Sie auf a) oder  b)"),
              twipsToPixels(840, 3600, 3015, 375), programFont(kWindowFontPoints));
    m_commandEnde = makeButton(this, "CommandEnde", QStringLiteral("Hauptmenü ; Ende"),
                               twipsToPixels(4320, 3540, 2775, 495));
    m_commandEnde->setAccessibleDescription(QStringLiteral("Beendet das Programm"));

    setTabOrder(m_commandEnde, m_cmda);
    setTabOrder(m_cmda, m_cmdb);

    connect(m_cmda, &QPushButton::clicked, this, [this] { choose(0); });
    connect(m_cmdb, &QPushButton::clicked, this, [this] { choose(1); });
    connect(m_commandEnde, &QPushButton::clicked, this, &MenuWindow::endRequested);
}

void MenuWindow::load()
{
    centreOnScreen(*this);
    if (!m_frameCentring && frameGeometry().size() == size())
        m_frameCentring = new CentreWhenFramed(*this);
    calibrateIfNeeded(m_state, m_calibrate);
    m_backdrop.load();
    show();
    m_backdrop.coverBeneath(*this);
    activateWindow();
    m_commandEnde->setFocus();
    emit loaded();
}

void MenuWindow::unload()
{
    hide();
}

void MenuWindow::choose(int mode)
{
    unload();
    chooseMode(m_state, mode);
    emit modeChosen();
}

void MenuWindow::keyPressEvent(QKeyEvent* event)
{
    // The menu has no default button: Enter presses the focused one, as in the simulation window.
    if (!pressButtonForEnter(*event, *this, nullptr))
        QWidget::keyPressEvent(event);
}

void MenuWindow::closeEvent(QCloseEvent* event)
{
    // Without a close box the window manager's close is the only other way out; it ends the program
    // rather than leaving it running behind an empty backdrop.
    event->accept();
    emit endRequested();
}

} // namespace tamrel
