// SPDX-License-Identifier: GPL-3.0-or-later
#include "control_factory.h"

#include "accessibility.h"

#include "coloured_button.h"
#include "display_text.h"
#include "qt_fonts.h"
#include "qt_windows.h"
#include "speed_scroll_bar.h"
#include "unit_mapping.h"
#include "wrapping_button.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

namespace tamrel {

namespace {

QWidget* makeButton(QPushButton* button, const ControlDescription& row)
{
    button->setAutoDefault(false);
    button->setDefault(row.isDefault);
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

QWidget* makeLabel(QWidget* parent, const ControlDescription& row)
{
    auto* label = new QLabel(toQString(row.caption), parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment((row.centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
    return label;
}

// The label beside the scroll bar is an editable box like the mode text: both show their text as
// given, without scroll bars, and pass the tab key on.
QWidget* makeMultiLineTextBox(QWidget* parent, const ControlDescription& row)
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

QWidget* makeWidget(QWidget* parent, const ControlDescription& row)
{
    const QString caption = toDisplayText(row.caption);
    switch (row.kind) {
    case ControlKind::Label:
        return makeLabel(parent, row);
    case ControlKind::Button:
        return makeButton(new QPushButton(caption, parent), row);
    case ControlKind::ColouredButton:
        return makeButton(new ColouredButton(caption, toQColor(row.backColour.value_or(kWhite)), parent), row);
    case ControlKind::WrappingButton:
        return makeButton(new WrappingButton(caption, parent), row);
    case ControlKind::ScrollBar:
        return makeScrollBar(parent);
    case ControlKind::TextBox: {
        auto* box = new QLineEdit(caption, parent);
        box->setReadOnly(true);
        return box;
    }
    case ControlKind::MultiLineTextBox:
        return makeMultiLineTextBox(parent, row);
    case ControlKind::Panel: {
        auto* panel = new QWidget(parent);
        panel->setAutoFillBackground(true);
        markAsDecoration(*panel);
        return panel;
    }
    case ControlKind::Picture:
        break;
    }
    return nullptr;
}

QWidget* makeControl(QWidget* parent, const WindowDescription& window, const ControlDescription& row)
{
    QWidget* widget = makeWidget(parent, row);
    widget->setObjectName(toQString(row.name));
    widget->setGeometry(pixelsOf(window, row.rect));
    if (row.fontPoints > 0)
        widget->setFont(programFont(row.fontPoints, row.bold, row.italic));
    // A coloured button paints its own back colour.
    if (row.textColour || (row.backColour && row.kind != ControlKind::ColouredButton)) {
        QPalette palette = widget->palette();
        if (row.textColour)
            palette.setColor(QPalette::Text, toQColor(*row.textColour));
        // A panel shows its window colour, a text box its base. A coloured text keeps the window's
        // white behind it when the box has no colour of its own: on a dark theme's base the red would
        // be hard to read.
        if (row.kind != ControlKind::ColouredButton)
            palette.setColor(row.kind == ControlKind::Panel ? QPalette::Window : QPalette::Base,
                             toQColor(row.backColour.value_or(kWhite)));
        widget->setPalette(palette);
    }
    if (!row.accessibleName.empty())
        widget->setAccessibleName(toQString(row.accessibleName));
    if (!row.accessibleDescription.empty())
        widget->setAccessibleDescription(toQString(row.accessibleDescription));
    if (row.hidden)
        widget->hide();
    return widget;
}

} // namespace

QRect pixelsOf(const WindowDescription& window, const UnitRect& rect)
{
    // At 15 twips a logical pixel every menu control lands on whole pixels.
    if (window.units == LayoutUnits::Twips)
        return {UnitMapping::twipsToPixels(rect.left), UnitMapping::twipsToPixels(rect.top),
                UnitMapping::twipsToPixels(rect.width), UnitMapping::twipsToPixels(rect.height)};
    // Placed in canvas units, so the controls line up with the drawing.
    const UnitMapping logical;
    return {logical.pixelsX(rect.left), logical.pixelsY(rect.top), logical.pixelsX(rect.width),
            logical.pixelsY(rect.height)};
}

ControlsByName makeControls(QWidget& window, const WindowDescription& description)
{
    ControlsByName controls;
    for (const ControlDescription& row : description.controls) {
        if (row.kind != ControlKind::Picture)
            controls[row.name] = makeControl(&window, description, row);
    }
    const std::vector<const ControlDescription*> order = tabOrder(description);
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(controls.at(order[i - 1]->name), controls.at(order[i]->name));
    return controls;
}

} // namespace tamrel
