#pragma once

#include "ui/window.h"

#include <QHash>
#include <QRect>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zb::desktop {

class PictureStore;
class Rendering;

// What of a window's painted elements changed since they were last put on
// screen, and where the canvas repaints for it. Changes are collected
// inside the handler that makes them and compared with the screen once it
// has run, so that a text written twice in one tick ("50", then "50.00")
// costs no paint when it ends as it began.
class ScreenChanges {
public:
    ScreenChanges(const ui::Window &window, PictureStore &pictures);

    // A painted element changed; true when it is the first since the last
    // repaint, so that the caller asks for one.
    bool collect(const ui::Element &element);

    struct Repaint {
        // In logical pixels.
        std::vector<QRect> areas;
        // The pictures that went out of view.
        std::vector<QString> hidden;
    };
    // What the collected changes ask to be repainted, at the canvas's
    // ratio; the screen is then as the model says.
    Repaint take(qreal ratio);

private:
    // What a painted element looked like when it was last painted.
    struct Look {
        bool visible = false;
        QRect box; // twips
        QString text;
        ui::Rgb backColor = 0;
        bool operator==(const Look &) const = default;
    };
    static Look lookOf(const ui::Element &element);

    struct Change {
        const ui::Element *element;
        Look before, now;
        bool repaintedAsSwap = false;
    };
    static bool isSwap(const Change &gone, const Change &come);
    std::optional<QRect> swappedPart(
        const ui::Element &gone, const ui::Element &come, const QRect &box, qreal ratio);

    const ui::Window &m_window;
    PictureStore &m_pictures;
    // Every painted element as it is on screen.
    QHash<const ui::Element *, Look> m_onScreen;
    std::vector<const ui::Element *> m_changed;
    // Where two pictures that take each other's place differ, for the
    // renderings it was found for.
    struct Swap {
        std::weak_ptr<const Rendering> before, after;
        std::optional<QRect> part; // device pixels of the renderings
    };
    QHash<std::pair<const ui::Element *, const ui::Element *>, Swap> m_swaps;
};

} // namespace zb::desktop
