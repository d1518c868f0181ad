// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt_dialogs.h"

#include "dialog_placement.h"
#include "display_text.h"
#include "unit_mapping.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QMargins>

namespace tamrel {

namespace {

// Room a title bar takes besides the title: the window menu and the buttons of the window manager,
// whose title font is not known to the program, so the title is measured a size larger and in bold.
int titleBarWidth(const QWidget& dialog, const QString& title)
{
    QFont font = dialog.font();
    font.setBold(true);
    font.setPixelSize(QFontInfo(dialog.font()).pixelSize() + 2);
    const QFontMetrics metrics(font);
    constexpr int kDecorationsInLines = 6;
    return metrics.horizontalAdvance(title) + kDecorationsInLines * metrics.height();
}

} // namespace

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
    // Wide enough that the window manager shows the whole title, as well as every prompt line. The
    // dialog's layout sets its minimum size from its contents, so the prompt holds the width open.
    if (auto* label = dialog.findChild<QLabel*>()) {
        const QMargins around =
            dialog.contentsMargins() + (dialog.layout() ? dialog.layout()->contentsMargins() : QMargins());
        label->setMinimumWidth(titleBarWidth(dialog, dialog.windowTitle()) - around.left() - around.right());
    }
    dialog.adjustSize();

    const QPoint wanted(UnitMapping::twipsToPixels(leftTwips), UnitMapping::twipsToPixels(topTwips));
    placeFrameAt(dialog, m_parent, wanted);

    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.textValue().toStdString();
}

} // namespace tamrel
