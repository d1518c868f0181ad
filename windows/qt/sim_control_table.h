// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The simulation window's controls as one table (kind, caption, place in canvas units, font, colours,
// tab order) and the factory that makes them on the window.

#include <QWidget>

#include <map>
#include <string_view>

namespace tamrel {

using ControlsByName = std::map<std::string_view, QWidget*>;

// Makes every control of the table on the window in the table's order, which is their stacking order
// (Picture1 lies beneath all the others), and sets the keyboard's tab order.
ControlsByName makeSimWindowControls(QWidget& window);

// The control of that name as the widget type it was made as.
template <typename T>
T* made(const ControlsByName& controls, std::string_view name)
{
    T* widget = qobject_cast<T*>(controls.at(name));
    Q_ASSERT(widget);
    return widget;
}

} // namespace tamrel
