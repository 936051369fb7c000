#pragma once

#include "ui/element.h"

#include <QString>

#include <functional>

// Of the accessibility room's own: what a player can see of an element.
namespace zb::desktop::seen {

// Shown, and in a shown panel where it has one.
bool isShown(const ui::Element &element);
// Pictures are opaque: one that is shown hides whatever lies wholly under
// it, as the death picture hides the poses and the upper smoke frame the
// lower one.
bool isCovered(const ui::Element &element);
// Whether a player can see a painted element.
bool isSeen(const ui::Element &element);
// What an element's text for assistive technology says, if it has one.
QString told(const std::function<QString()> &text);

} // namespace zb::desktop::seen
