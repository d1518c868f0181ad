// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a screen reader finds in the program's windows beyond what Qt tells by itself: the menu and the
// simulation window as windows, the picture as a text, and announcements that speak a result without
// moving the focus away from where the user is.

#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>

namespace tamrel {

class CanvasTexts;
class QtCanvas;

// Registers the program's accessible interfaces with Qt. Once per program, before the first window;
// later calls do nothing.
void installAccessibility();

// The canvas shows the picture: a screen reader reads it as a graphic whose text is the texts on it,
// line by line, then the values behind them (asked for each time it is read, so it is always the
// picture on show). Each character of a line has its box where the picture shows it, so reviewing
// the screen finds the lines where they are; the values, which the picture does not show, follow
// below its bottom edge, as lines out of view. Call before the canvas is first shown.
void exposePictureText(QtCanvas& picture, const CanvasTexts& texts, std::function<std::string()> values);

// The widget is decoration only (the backdrop and its picture, the yellow panel, the focus ring): a
// screen reader finds nothing of it on show. Call before the widget is first shown.
void markAsDecoration(QWidget& widget);

// A notification in a window: announce() has a screen reader speak the text at once, wherever the
// focus is. Orca speaks a notification when it is shown, saying the labels inside it (not its own
// name), so the text is a label in it and every announcement shows it anew. Neither takes the focus
// or the mouse, and neither paints: a sighted user sees no change. Shown for kShownMs, then hidden
// again, so reviewing the window later does not read old news.
class Announcement final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShownMs = 5000;

    explicit Announcement(QWidget& window);

    void announce(const QString& text);
    // The text last announced.
    QString text() const;

private:
    QWidget* m_label;
    QTimer* m_hide;
};

} // namespace tamrel
