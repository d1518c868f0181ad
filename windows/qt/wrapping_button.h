// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A push button whose caption wraps within it, as the tall leave buttons of the simulation window
// need; the mnemonic still works because the caption is set as the button's text.

#include <QPushButton>

namespace tamrel {

class WrappingButton final : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tamrel
