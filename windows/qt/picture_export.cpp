// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture_export.h"

#include "file_replace.h"
#include "measured_values.h"
#include "qt_canvas.h"
#include "start_controller.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QImageWriter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QStandardPaths>
#include <QTextEdit>

#include <algorithm>

namespace tamrel {

namespace {

constexpr const char* kSaveTitle = "Bild speichern";

// A text box with selected text copies that selection, as text boxes do; from any other control
// Ctrl+C copies the window's picture.
bool hasSelectedText(QObject* widget)
{
    if (auto* line = qobject_cast<QLineEdit*>(widget))
        return line->hasSelectedText();
    if (auto* text = qobject_cast<QTextEdit*>(widget))
        return text->textCursor().hasSelection();
    return false;
}

} // namespace

std::unique_ptr<QMimeData> clipboardData(const QImage& picture, const std::optional<std::string>& table)
{
    auto data = std::make_unique<QMimeData>();
    data->setImageData(picture);
    if (table)
        data->setText(QString::fromStdString(*table));
    return data;
}

bool writePng(const QImage& picture, const QString& path, QString* error)
{
    // The whole picture in memory first: what reaches the disk is then one block of known size,
    // written and checked as a whole (a file device's buffer would hold its last part back until a
    // close that does not report it).
    QByteArray png;
    QBuffer memory(&png);
    memory.open(QIODevice::WriteOnly);
    QImageWriter writer(&memory, "png");
    if (!writer.write(picture)) {
        *error = writer.errorString();
        return false;
    }
    const int failure = replaceFileWhole(QFile::encodeName(path).toStdString(),
                                         std::string_view(png.constData(), static_cast<std::size_t>(png.size())));
    if (failure == 0)
        return true;
    *error = QString::fromStdString(writeFailureReason(failure));
    return false;
}

QString askPictureFileName(QWidget* parent)
{
    QFileDialog dialog(parent, QString::fromUtf8(kSaveTitle),
                       QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                       QStringLiteral("PNG-Bilder (*.png)"));
    dialog.setObjectName(QStringLiteral("tamrelSaveDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("png"));
    dialog.selectFile(QStringLiteral("Tamrel-Quisbo-Experiment.png"));
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

PictureExport::PictureExport(QWidget& window, QtCanvas& canvas, const StartController& controller,
                             WindowServices& services)
    : QObject(&window), m_window(window), m_canvas(canvas), m_controller(controller), m_services(services)
{
    auto* copy = new QAction(QStringLiteral("Kopieren"), &window);
    copy->setShortcuts(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WindowShortcut);
    connect(copy, &QAction::triggered, this, &PictureExport::copyMeasuredValues);
    auto* save = new QAction(QString::fromUtf8(kSaveTitle), &window);
    save->setShortcuts(QKeySequence::Save);
    save->setShortcutContext(Qt::WindowShortcut);
    connect(save, &QAction::triggered, this, &PictureExport::savePicture);
    // The picture's menu from the keyboard, wherever the focus is in the window. The menu key also
    // comes as a context-menu event on some platforms; the event filter takes that one.
    auto* menuKey = new QAction(QStringLiteral("Menü des Bildes"), &window);
    menuKey->setShortcuts({QKeySequence(Qt::SHIFT | Qt::Key_F10), QKeySequence(Qt::Key_Menu)});
    menuKey->setShortcutContext(Qt::WindowShortcut);
    connect(menuKey, &QAction::triggered, this, &PictureExport::showContextMenuAtFocus);
    window.addActions({copy, save, menuKey});

    // A popup, not a menu of its own event loop: a run that is going on goes on under it.
    m_canvas.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&m_canvas, &QWidget::customContextMenuRequested, this, &PictureExport::showContextMenu);

    // Text boxes claim Ctrl+C for themselves even with nothing selected.
    qApp->installEventFilter(this);
}

void PictureExport::showContextMenu(const QPoint& at)
{
    openMenu(at, false);
}

void PictureExport::openMenu(const QPoint& at, bool fromKeyboard)
{
    // Made for each request and gone when closed, so no window of it outlives its use.
    auto* menu = new QMenu(&m_window);
    menu->setObjectName(QStringLiteral("canvasMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* values = menu->addAction(QStringLiteral("Messwerte kopieren"), this, &PictureExport::copyMeasuredValues);
    values->setEnabled(shownValues().has_value());
    menu->addAction(QStringLiteral("Bild kopieren"), this, &PictureExport::copyPicture);
    menu->popup(m_canvas.mapToGlobal(at));
    // Opened from the keyboard, its first item is the current one, as the arrows would make it: a
    // screen reader is told of the menu as it opens, not only at the first arrow.
    if (fromKeyboard) {
        const QList<QAction*> items = menu->actions();
        const auto first = std::ranges::find_if(items, &QAction::isEnabled);
        if (first != items.end())
            menu->setActiveAction(*first);
    }
}

void PictureExport::showContextMenuAtFocus()
{
    // One key press may arrive both as the shortcut and as a context-menu event: one menu is enough.
    if (QApplication::activePopupWidget())
        return;
    const QWidget* focus = m_window.focusWidget();
    const QPoint at = focus ? m_canvas.mapFromGlobal(focus->mapToGlobal(focus->rect().center()))
                            : m_canvas.rect().center();
    openMenu(at, true);
}

std::optional<std::string> PictureExport::shownValues() const
{
    return measuredValues(m_controller, QLocale().decimalPoint().toStdString());
}

void PictureExport::copyMeasuredValues()
{
    QGuiApplication::clipboard()->setMimeData(clipboardData(m_canvas.picture(), shownValues()).release());
}

void PictureExport::copyPicture()
{
    QGuiApplication::clipboard()->setMimeData(clipboardData(m_canvas.picture(), std::nullopt).release());
}

void PictureExport::savePicture()
{
    // What was on show when the user asked, even if a run were to draw on after the dialog.
    const QImage picture = m_canvas.picture();
    QPointer<PictureExport> alive(this);
    const QString path = m_services.choosePictureFile(&m_window);
    if (!alive || path.isEmpty())
        return;
    QString error;
    if (writePng(picture, path, &error))
        return;
    m_services.dialogs.messageBox(
        QStringLiteral("Das Bild konnte nicht gespeichert werden:\r\r%1\r\r%2").arg(path, error).toStdString(),
        kSaveTitle);
}

bool PictureExport::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    // A right click keeps each control's own menu (or none); from the keyboard the window's menu is
    // the picture's, the speed bar and the text boxes included.
    if (event->type() == QEvent::ContextMenu && widget->window() == &m_window &&
        static_cast<QContextMenuEvent*>(event)->reason() != QContextMenuEvent::Mouse) {
        showContextMenuAtFocus();
        return true;
    }
    if (event->type() != QEvent::ShortcutOverride)
        return false;
    if (widget->window() != &m_window || !static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy) ||
        hasSelectedText(widget))
        return false;
    event->ignore();
    return true;
}

} // namespace tamrel
