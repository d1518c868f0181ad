// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim_control_table.h"

#include "platform_services.h"
#include "display_text.h"
#include "qt_fonts.h"
#include "speed_scroll_bar.h"
#include "start_controller.h"
#include "qt_windows.h"
#include "wrapping_button.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace tamrel {

namespace {

// Builds a window's controls from a constant table, so that place, caption, colours and tab order
// are data rather than code. makeSimWindowControls goes through the rows twice: first makeControl
// creates each widget through makeWidget and applies the settings that do not depend on the widget
// class, then the rows are sorted by tab number and chained for the keyboard. Kind picks the
// widget class and the palette role of the back colour. The window is the parent of the widgets
// and owns them; the returned map only lends plain pointers, found by row name.
enum class Kind { Button, WrappingButton, ScrollBar, TextBox, MultiLineTextBox, Panel };

// The read-out and the mode text are pure red, unlike the picture's 254.
constexpr Colour kTextRed{255, 0, 0};

// Left is fast, right is slow: the value multiplies the wait of every step.
constexpr int kSpeedMinimum = 10;
// The largest value is ten times the smallest and the starting 50 five times; zero lies outside
// the range.
constexpr int kSpeedMaximum = 100;
constexpr int kSpeedStart = 50;

// Corner and size, not two corners: cmdStart with left 385.01 and width 102.16 ends at 487.17.
struct UnitRect {
    double left;
    double top;
    double width;
    double height;
};

// Fields with a default can be left out of a row. Designated initialisers must follow the order of
// declaration, so moving a field here means reordering the rows too.
struct ControlRow {
    // Object name and map key in one. The key is a view of this text, so the text must outlive the
    // map, as a literal does. It must also be unique: a second row of the same name would replace
    // the first one's entry.
    const char* name;
    Kind kind;
    // UTF-8; in multi-line boxes CR LF ends a line.
    const char* caption;
    UnitRect rect;
    // Points; 0 keeps the window's font.
    double fontPoints = 0;
    // Read only when fontPoints is above 0; alone it changes nothing.
    bool bold = false;
    // Goes to the palette's Text role, which text boxes write with; a push button's caption uses a
    // different role.
    std::optional<Colour> textColour = {};
    std::optional<Colour> backColour = {};
    // Multi-line boxes only.
    bool centred = false;
    bool framed = true;
    bool hidden = false;
    // Place in the keyboard's tab order.
    int tab = 0;
    // What a screen reader says of it, where the caption does not say it (UTF-8; empty: the caption).
    const char* accessibleName = "";
    const char* accessibleDescription = "";
};

// In the order they are made, which is their stacking order: Picture1 lies beneath all the others.
constexpr std::array kControls{
    ControlRow{.name = "Picture1", .kind = Kind::Panel, .caption = "",
               .rect = {171.40, 340.66, 449.18, 56.54}, .backColour = kLightYellow, .tab = 7},
    ControlRow{.name = "cmdStart", .kind = Kind::Button, .caption = kStartCaption,
               .rect = {385.01, 346.25, 102.16, 34.21}, .fontPoints = 13.5, .bold = true, .tab = 0,
               .accessibleDescription = "Nächster Schritt: Werte eingeben, den Lauf starten, nach dem Lauf neue "
                                        "Werte eingeben"},
    ControlRow{.name = "cmdzuruck", .kind = Kind::Button, .caption = "nochmal(+Weiter)",
               .rect = {385.01, 379.76, 102.16, 17.45}, .tab = 10,
               .accessibleName = "nochmal",
               .accessibleDescription = "Bricht den Lauf ab und fragt neue Werte; danach Weiter drücken"},
    ControlRow{.name = "cmdNeu", .kind = Kind::WrappingButton,
               .caption = " &Untermenü         Hauptmenü    Ende", .rect = {298.05, 346.25, 81.90, 48.87},
               .tab = 6,
               .accessibleName = "Untermenü",
               .accessibleDescription = "Zurück zum Hauptmenü, dort auch Ende des Programms"},
    ControlRow{.name = "cmdtext", .kind = Kind::Button, .caption = "Text",
               .rect = {243.17, 346.25, 48.13, 34.21}, .tab = 5,
               .accessibleName = "Text: Hinweise zum Bild",
               .accessibleDescription = "Zeigt die Hinweise zum Bild"},
    ControlRow{.name = "cmdDruck", .kind = Kind::Button, .caption = "&Drucker",
               .rect = {182.37, 346.25, 54.88, 34.21}, .tab = 3,
               .accessibleDescription = "Druckt das Fenster auf dem Standarddrucker"},
    ControlRow{.name = "cmdEnde", .kind = Kind::WrappingButton, .caption = " &Hauptmenü            Ende",
               .rect = {229.66, 299.48, 75.15, 34.21}, .hidden = true, .tab = 1,
               .accessibleName = "Hauptmenü",
               .accessibleDescription = "Zurück zum Hauptmenü, dort auch Ende des Programms"},
    ControlRow{.name = "hsbSpeed", .kind = Kind::ScrollBar, .caption = "",
               .rect = {493.09, 368.59, 122.43, 23.04}, .tab = 2,
               .accessibleName = "Tempo",
               .accessibleDescription = "Links schnell, rechts langsam. Leertaste oder Maustaste gedrückt halten: "
                                        "Kurz-Halt"},
    ControlRow{.name = "lblSchnell", .kind = Kind::MultiLineTextBox,
               .caption = "Kurz-Halt:    Klick unten  \r\nschnell              langsam\r\n",
               .rect = {493.93, 346.25, 122.43, 23.04}, .fontPoints = 8.25, .centred = true, .tab = 4,
               .accessibleName = "Hinweis zum Tempo-Regler"},
    ControlRow{.name = "txtIA", .kind = Kind::TextBox, .caption = " ",
               .rect = {352.08, 318.32, 195.88, 17.45},
               .fontPoints = 12, .bold = true, .textColour = kTextRed, .hidden = true, .tab = 9,
               .accessibleName = "Auffängerstrom Ia"},
    ControlRow{.name = "txtFR", .kind = Kind::MultiLineTextBox, .caption = " \r\n",
               .rect = {50.66, 341.36, 95.41, 50.96}, .textColour = kTextRed, .backColour = kWhite,
               .framed = false, .tab = 8,
               .accessibleName = "Betriebsart"},
};

QWidget* makeButton(QPushButton* button)
{
    // Without auto-default a focused button does not take Enter as its own click, so the key can
    // go on to the parent.
    button->setAutoDefault(false);
    return button;
}

QWidget* makeScrollBar(QWidget* parent)
{
    auto* bar = new SpeedScrollBar(parent);
    bar->setRange(kSpeedMinimum, kSpeedMaximum);
    bar->setValue(kSpeedStart);
    bar->setSingleStep(1);
    // Both steps are 1, so a click beside the slider moves the value no further than an arrow
    // does.
    bar->setPageStep(1);
    // A scroll bar takes no focus by default; the space bar's halt and the arrow keys need it, by
    // tab or by click.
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
    // The box has a fixed size and no scroll bars, so a narrow margin leaves more of it for text
    // that would otherwise be cut off.
    box->document()->setDocumentMargin(1);
    if (!row.framed)
        box->setFrameShape(QFrame::NoFrame);
    // Set as the document's default rather than on a paragraph, so text put in later is centred
    // too.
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
        // Keeps the user from typing; setText still works from code, and the box can still take
        // the focus.
        box->setReadOnly(true);
        return box;
    }
    case Kind::MultiLineTextBox:
        return makeMultiLineTextBox(parent, row);
    case Kind::Panel: {
        auto* panel = new QWidget(parent);
        // A plain child widget does not paint a background of its own; this makes the Window
        // colour set in makeControl visible.
        panel->setAutoFillBackground(true);
        return panel;
    }
    }
    // Each Kind returns inside the switch. A new one needs its own case, since makeControl uses
    // the result without a null check.
    return nullptr;
}

QWidget* makeControl(QWidget* parent, const ControlRow& row)
{
    QWidget* widget = makeWidget(parent, row);
    widget->setObjectName(QLatin1String(row.name));
    widget->setGeometry(canvasUnitsToPixels(row.rect.left, row.rect.top, row.rect.width, row.rect.height));
    // With 0 no font is set and the control inherits the window's, so a later change of the
    // window's font reaches it too.
    if (row.fontPoints > 0)
        widget->setFont(programFont(row.fontPoints, row.bold));
    // Starts from the widget's own palette so the other roles keep their colours. For txtFR this
    // sets Text to red and Base to white; for Picture1 only Window changes.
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
    if (*row.accessibleName)
        widget->setAccessibleName(QString::fromUtf8(row.accessibleName));
    if (*row.accessibleDescription)
        widget->setAccessibleDescription(QString::fromUtf8(row.accessibleDescription));
    // An explicit hide lasts when the window is shown; without it the child would appear together
    // with its parent.
    if (row.hidden)
        widget->hide();
    return widget;
}

} // namespace

ControlsByName makeSimWindowControls(QWidget& window)
{
    ControlsByName controls;
    // A later child lies above an earlier one. This matters where rows overlap: cmdStart ends at
    // 346.25 + 34.21 = 380.46, but cmdzuruck begins at 379.76 and so covers its lowest edge.
    for (const ControlRow& row : kControls)
        controls[row.name] = makeControl(&window, row);

    std::vector<const ControlRow*> tabOrder;
    for (const ControlRow& row : kControls)
        tabOrder.push_back(&row);
    // Sorts pointers, which leaves the table and its stacking order alone. The numbers 0 to 10
    // each occur once; with equal ones the order would be unspecified, as this sort is not stable.
    std::ranges::sort(tabOrder, {}, &ControlRow::tab);
    // Each call puts the second widget right after the first, so the pairs must run in ascending
    // order: cmdStart to cmdEnde, then cmdEnde to hsbSpeed, and so on. Hidden controls keep their
    // place in the chain and are passed over until shown.
    for (std::size_t i = 1; i < tabOrder.size(); ++i)
        QWidget::setTabOrder(controls.at(tabOrder[i - 1]->name), controls.at(tabOrder[i]->name));
    return controls;
}

} // namespace tamrel
