/*
 * Decides whether an element can be seen in its window, and reads its optional texts.
 */
#include "seen.h"

#include "ui/window.h"

namespace zb::desktop::seen {

bool isShown(const ui::Element &element)
{
    return element.isVisible() && (!element.parent() || element.parent()->isVisible());
}

bool isCovered(const ui::Element &element)
{
    const QRect box = ui::absoluteBox(element);
    // Elements listed before this one count as lying above it. One shown, non-empty picture must
    // contain the whole box; two halves don't add up.
    for (const ui::Element *above : element.window().elements()) {
        if (above == &element)
            return false;
        const auto *picture = ui::as<ui::Picture>(above);
        if (picture && isShown(*picture) && !picture->picture().isEmpty()
            && ui::absoluteBox(*picture).contains(box))
            return true;
    }
    return false;
}

bool isSeen(const ui::Element &element)
{
    return isShown(element) && !isCovered(element);
}

QString told(const std::function<QString()> &text)
{
    // Calling an empty std::function would throw.
    return text ? text() : QString();
}

} // namespace zb::desktop::seen
