#include "screenchanges.h"

#include "desktop/pictures/picturestore.h"
#include "geometry.h"
#include "widgetmirror.h"

#include <algorithm>

namespace zb::desktop {

ScreenChanges::ScreenChanges(const ui::Window &window, PictureStore &pictures)
    : m_window(window)
    , m_pictures(pictures)
{
    for (const ui::Element *element : window.elements()) {
        if (!WidgetMirror::isWidget(element->kind()))
            m_onScreen.insert(element, lookOf(*element));
    }
}

ScreenChanges::Look ScreenChanges::lookOf(const ui::Element &element)
{
    Look look;
    look.visible = element.isVisible();
    look.box = ui::absoluteBox(element);
    if (const auto *label = ui::as<ui::Label>(&element)) {
        look.text = label->text();
        look.backColor = label->look().backColor.value_or(0xFFFFFFFF);
    }
    return look;
}

bool ScreenChanges::collect(const ui::Element &element)
{
    m_changed.push_back(&element);
    return m_changed.size() == 1;
}

// A picture that went out of view where another came into view, at the
// same box: the smoke's two frames in turn.
bool ScreenChanges::isSwap(const Change &gone, const Change &come)
{
    return gone.before.visible && !gone.now.visible && !come.before.visible && come.now.visible
        && come.now.box == gone.before.box;
}

ScreenChanges::Repaint ScreenChanges::take(qreal ratio)
{
    const std::vector<const ui::Element *> changed = std::exchange(m_changed, {});
    Repaint repaint;
    std::vector<Change> changes;
    for (const ui::Element *element : changed) {
        const auto seen = [element](const Change &change) { return change.element == element; };
        if (std::any_of(changes.begin(), changes.end(), seen))
            continue;
        const Look now = lookOf(*element);
        if (const auto *picture = ui::as<ui::Picture>(element); picture && !now.visible)
            repaint.hidden.push_back(picture->picture());
        if (const Look &before = m_onScreen[element]; now != before)
            changes.push_back({ element, before, now });
    }
    // A picture that takes the place of another repaints only where the
    // two differ.
    for (Change &gone : changes) {
        for (Change &come : changes) {
            if (gone.repaintedAsSwap || come.repaintedAsSwap || !isSwap(gone, come))
                continue;
            if (const auto part
                = swappedPart(*gone.element, *come.element, toPixels(come.now.box), ratio)) {
                repaint.areas.push_back(*part);
                gone.repaintedAsSwap = come.repaintedAsSwap = true;
            }
        }
    }
    for (const Change &change : changes) {
        m_onScreen[change.element] = change.now;
        if (change.repaintedAsSwap)
            continue;
        QRect area;
        if (change.before.visible)
            area |= toPixels(change.before.box);
        if (change.now.visible)
            area |= toPixels(change.now.box);
        if (!area.isEmpty())
            repaint.areas.push_back(area);
    }
    return repaint;
}

// Where the screen changes when the picture `come` takes the place of
// `gone` in `box`, both opaque and with nothing shown between them, before
// or now: where their renderings differ. Nothing if that cannot be told
// cheaply. Called while the screen's looks are still those before the
// change.
std::optional<QRect> ScreenChanges::swappedPart(
    const ui::Element &gone, const ui::Element &come, const QRect &box, qreal ratio)
{
    const auto *from = ui::as<ui::Picture>(&gone);
    const auto *to = ui::as<ui::Picture>(&come);
    if (!from || !to || from->parent() != to->parent() || from->picture().isEmpty()
        || to->picture().isEmpty())
        return std::nullopt;
    const auto &elements = m_window.elements();
    const auto first = std::find(elements.begin(), elements.end(), from);
    const auto second = std::find(elements.begin(), elements.end(), to);
    if (first == elements.end() || second == elements.end())
        return std::nullopt;
    for (auto it = std::min(first, second) + 1; it < std::max(first, second); ++it) {
        const ui::Element *between = *it;
        const auto shown = m_onScreen.constFind(between);
        const bool seen = between->isVisible() || (shown != m_onScreen.cend() && shown->visible);
        if (seen && toPixels(ui::absoluteBox(*between)).intersects(box))
            return std::nullopt;
    }
    const Placement placement = Placement::of(box, ratio);
    const auto before = m_pictures.picture(from->picture(), placement);
    const auto after = m_pictures.picture(to->picture(), placement);
    Swap &swap = m_swaps[{ from, to }];
    if (swap.before.lock() != before || swap.after.lock() != after) {
        swap = { before, after, std::nullopt };
        if (before->isOpaque() && after->isOpaque())
            swap.part = before->differenceFrom(*after);
    }
    if (!swap.part)
        return std::nullopt;
    // From the renderings' device pixels to the logical ones they lie in.
    const QRectF pixels = QRectF(*swap.part).translated(placement.pixels.topLeft());
    return QRectF(pixels.x() / ratio, pixels.y() / ratio, pixels.width() / ratio,
               pixels.height() / ratio)
               .toAlignedRect()
        & box;
}

} // namespace zb::desktop
