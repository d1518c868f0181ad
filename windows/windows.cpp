// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows.h"

#include <algorithm>
#include <cassert>

namespace tamrel {

// Answers questions about a window's control table: finding a control by name, its keyboard order,
// its spoken name. The references and pointers handed out point into the table behind
// window.controls, so they last only as long as it does.
const ControlDescription& controlOf(const WindowDescription& window, std::string_view name)
{
    // Plain iterator algorithms: the browser build's standard library has no ranges yet.
    const auto found = std::find_if(window.controls.begin(), window.controls.end(),
                                    [name](const ControlDescription& control) { return control.name == name; });
    assert(found != window.controls.end());
    return *found;
}

std::vector<const ControlDescription*> tabOrder(const WindowDescription& window)
{
    std::vector<const ControlDescription*> order;
    for (const ControlDescription& control : window.controls) {
        if (control.tab >= 0)
            order.push_back(&control);
    }
    // In the menu, tabs 1, 2, 0 become CommandEnde, cmda, cmdb; equal tabs would keep their table
    // order.
    std::stable_sort(order.begin(), order.end(),
                     [](const ControlDescription* a, const ControlDescription* b) { return a->tab < b->tab; });
    return order;
}

std::string accessibleNameOf(const ControlDescription& control)
{
    if (!control.accessibleName.empty())
        return std::string(control.accessibleName);
    std::string name;
    const std::string_view caption = control.caption;
    // The character after a skipped & is added unexamined, so "&Drucker" gives "Drucker"; a final
    // & stays.
    for (std::size_t i = 0; i < caption.size(); ++i) {
        // "&&" shows one &.
        if (caption[i] == '&' && i + 1 < caption.size())
            ++i;
        name += caption[i];
    }
    return name;
}

} // namespace tamrel
