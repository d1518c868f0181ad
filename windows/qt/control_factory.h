// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The factory that makes a window's Qt widgets from its description (windows.h).

#include "windows.h"

#include <QRect>
#include <QWidget>

#include <map>
#include <string_view>

namespace tamrel {

using ControlsByName = std::map<std::string_view, QWidget*>;

// Makes every control of the description on the window in the description's order, which is their
// stacking order, and sets the keyboard's tab order. The picture is the window's own to make (it is
// the first, beneath all the others).
ControlsByName makeControls(QWidget& window, const WindowDescription& description);

// A rectangle of the window's layout units in logical pixels.
QRect pixelsOf(const WindowDescription& window, const UnitRect& rect);

// The control of that name as the widget type it was made as.
template <typename T>
T* made(const ControlsByName& controls, std::string_view name)
{
    T* widget = qobject_cast<T*>(controls.at(name));
    Q_ASSERT(widget);
    return widget;
}

} // namespace tamrel
