// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The canvas on Qt: a widget of 758 x 573 logical pixels (11370 x 8595 twips at 15 twips a pixel)
// that keeps its drawing in a persistent image at the screen's device pixel ratio, so it stays sharp
// on high-DPI screens and projectors. Drawing goes into the image with one painter kept open, points
// and circles as copies of the painter's own (canvas_stamps.h); only the changed rectangles are
// repainted, and no more often than the display shows frames.

#include "platform_services.h"

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QWidget>

#include <memory>

namespace tamrel {

class QtCanvas final : public QWidget, public Canvas {
    Q_OBJECT
public:
    // The text starts in the widget's font, the window's when the canvas is made inside one.
    explicit QtCanvas(QWidget* parent = nullptr);
    ~QtCanvas() override;

    void clear() override;
    void drawPoint(double x, double y, Colour colour) override;
    void drawLine(double x1, double y1, double x2, double y2) override;
    void drawBox(double x1, double y1, double x2, double y2, Colour colour) override;
    void drawCircle(double x, double y, double r, Colour colour) override;
    void print(const std::vector<PrintItem>& items, LineEnd end) override;
    void setForeColour(Colour colour) override;
    Colour foreColour() const override;
    void setFontSize(double points) override;
    void setCurrentPosition(double x, double y) override;
    void captureBackground() override;
    void useBlankBackground() override;

    // The current picture at device resolution (its devicePixelRatio set), for tests and printing.
    QImage picture() const;
    // Hands everything drawn since it last went to the screen to the next repaint, at most once per
    // frame of the display. The event pump calls it before it handles events: the pumps of a run come
    // far more often than frames, and a repaint costs as much as a frame whatever it shows. Within a
    // frame that has been shown already, the drawing waits for the next frame; a later flush or the
    // event loop shows it then. So what is drawn is on the screen one frame later at the most.
    void flush();
    // Repaints what is still waiting at once: a run or the curve has ended, the run stands still, a
    // dialog is about to come up.
    void showNow();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void markDirty(const QRect& rect);
    void postFlush();
    double frameRate() const;
    // The picture has gone to the screen in the frame the moment falls in.
    void markShown(double now);
    void foldPoints();
    void paintPoint(int deviceX, int deviceY, Colour colour);
    // The image follows the screen's device pixel ratio (a move to another screen, a scale change).
    void matchDevicePixelRatio();

    struct State;
    std::unique_ptr<State> m_d;
};

} // namespace tamrel
