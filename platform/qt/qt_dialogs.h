// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The modal dialogs on Qt: the parameter input box (qt_input_box.cpp) and the help box
// (qt_message_box.cpp).

#include "platform_services.h"

class QDialogButtonBox;
class QWidget;

namespace tamrel {

// A dialog's row of buttons, named for a screen reader, which otherwise finds an unnamed panel.
void nameButtonBox(QDialogButtonBox& buttons);

class QtDialogs final : public Dialogs {
public:
    // Dialogs are parented to the given window (may be null) so they stay above it.
    explicit QtDialogs(QWidget* parent = nullptr);
    void setParentWindow(QWidget* parent);
    std::string inputBox(std::string_view prompt, std::string_view title, std::string_view defaultAnswer,
                         int leftTwips, int topTwips) override;
    void messageBox(std::string_view text, std::string_view title) override;

private:
    QWidget* m_parent;
};

} // namespace tamrel
