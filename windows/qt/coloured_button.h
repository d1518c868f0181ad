// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A push button whose face shows its back colour as it is: the styles shade the palette's button
// colour into a gradient that never reaches it. The frame, the pressed look, the caption and the
// focus mark stay the style's.

#include <QColor>
#include <QPushButton>

namespace tamrel {

class ColouredButton final : public QPushButton {
public:
    ColouredButton(const QString& caption, QColor face, QWidget* parent = nullptr);

    QColor face() const { return m_face; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_face;
};

} // namespace tamrel
