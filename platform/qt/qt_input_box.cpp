// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt_dialogs.h"

#include "dialog_placement.h"
#include "display_text.h"
#include "unit_mapping.h"

#include <QDialogButtonBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QMargins>

#include <algorithm>

namespace tamrel {

namespace {

// Room a title bar takes besides the title: the window menu and the buttons of the window manager,
// whose title font is not known to the program, so the title is measured in bold, a size larger than
// the dialog's and at least in the largest title font window managers start with (IceWM's 12 points
// bold, 16 pixels at 96 dpi; KWin, mutter and xfwm4 start smaller).
int titleBarWidth(const QWidget& dialog, const QString& title)
{
    constexpr int kLargestDefaultTitlePixels = 16;
    QFont font = dialog.font();
    font.setBold(true);
    font.setPixelSize(std::max(QFontInfo(dialog.font()).pixelSize() + 2, kLargestDefaultTitlePixels));
    const QFontMetrics metrics(font);
    constexpr int kDecorationsInLines = 6;
    return metrics.horizontalAdvance(title) + kDecorationsInLines * metrics.height();
}

} // namespace

void nameButtonBox(QDialogButtonBox& buttons)
{
    buttons.setAccessibleName(QStringLiteral("Schaltflächen"));
}

QtDialogs::QtDialogs(QWidget* parent)
    : m_parent(parent)
{
}

void QtDialogs::setParentWindow(QWidget* parent) { m_parent = parent; }

std::string QtDialogs::inputBox(std::string_view prompt, std::string_view title, std::string_view defaultAnswer,
                                int leftTwips, int topTwips)
{
    QInputDialog dialog(m_parent);
    dialog.setObjectName(QStringLiteral("tamrelInputDialog"));
    dialog.setProperty("tamrelTitle", QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())));
    dialog.setWindowTitle(titleBarText(title));
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setLabelText(toDisplayText(prompt));
    dialog.setTextValue(QString::fromUtf8(defaultAnswer.data(), static_cast<qsizetype>(defaultAnswer.size())));
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Abbrechen"));
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>())
        nameButtonBox(*buttons);
    // Wide enough that the window manager shows the whole title, as well as every prompt line. The
    // dialog's layout sets its minimum size from its contents, so the prompt holds the width open.
    if (auto* label = dialog.findChild<QLabel*>()) {
        const QMargins around =
            dialog.contentsMargins() + (dialog.layout() ? dialog.layout()->contentsMargins() : QMargins());
        label->setMinimumWidth(titleBarWidth(dialog, dialog.windowTitle()) - around.left() - around.right());
    }
    // As large as it needs, and no other size: window managers then offer no maximising. (Its
    // layout keeps setting the largest size from its contents, so the layout holds it.)
    if (dialog.layout())
        dialog.layout()->setSizeConstraint(QLayout::SetFixedSize);
    dialog.adjustSize();

    const QPoint wanted(UnitMapping::twipsToPixels(leftTwips), UnitMapping::twipsToPixels(topTwips));
    placeFrameAt(dialog, m_parent, wanted);

    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.textValue().toStdString();
}

} // namespace tamrel
