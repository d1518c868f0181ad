// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The simulation window's picture and numbers for worksheets: Ctrl+C and the canvas's context menu (a
// right click on the picture, or Shift+F10 and the menu key anywhere in the window) put them on the
// clipboard, Ctrl+S saves the picture as PNG. The shortcuts belong to the window, so
// they work whichever control has the focus, and inside the Start handler's event pumps too; they
// only read the handler's state and the canvas, so a run goes on exactly as it would without them.

#include "qt_windows.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <string>

class QMimeData;

namespace tamrel {

class QtCanvas;
class StartController;

// The picture as an image and, when given, the table as plain text, in one clipboard entry.
std::unique_ptr<QMimeData> clipboardData(const QImage& picture, const std::optional<std::string>& table);

// Writes the picture as PNG, whole or not at all (replaceFileWhole): a failed save leaves no partial
// file under any name, and an old file stays as it was byte for byte. On failure, error says why in
// words for the user.
bool writePng(const QImage& picture, const QString& path, QString* error);

class PictureExport final : public QObject {
public:
    // Lives as a child of the window; all references outlive it.
    PictureExport(QWidget& window, QtCanvas& canvas, const StartController& controller, WindowServices& services);

    // The measured values on show (with the user's decimal separator) and the picture; the picture
    // alone when no values are on show.
    void copyMeasuredValues();
    void copyPicture();
    void savePicture();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<std::string> shownValues() const;
    void showContextMenu(const QPoint& at);
    void openMenu(const QPoint& at, bool fromKeyboard);
    void showContextMenuAtFocus();

    QWidget& m_window;
    QtCanvas& m_canvas;
    const StartController& m_controller;
    WindowServices& m_services;
};

} // namespace tamrel
