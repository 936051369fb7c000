#pragma once

#include <QProgressBar>

namespace zb::desktop {

// A level's bar as the platform's style draws it, painted a small tile at
// a time. Painted whole, the raster engine shares out any fill of a
// hundred spans or more over Qt's thread pool (an antialiased line along
// the bar is one span for each of its pixels), whose workers would then
// wake for every step the bar takes while the pet sits idle.
//
// The bar stands at its own position rather than at QProgressBar's value:
// a new value repaints the bar at once, and the window under it, for every
// step it shows. A new position is painted with the next ordinary paint,
// and only where the bar's pixels change.
class GaugeBar : public QProgressBar {
public:
    using QProgressBar::QProgressBar;

    // Where the bar stands, in the steps of its range.
    int position() const { return m_position; }
    void setPosition(int position);

    // The part of the bar whose pixels differ between two positions.
    QRect changedBetween(int from, int to) const;

    // A tile in device pixels: a line across it, even one that straddles
    // two rows, and the fill's edges down it stay well below the span
    // count that the engine shares out (96).
    static constexpr int tileColumns = 64;
    static constexpr int tileRows = 16;

protected:
    void initStyleOption(QStyleOptionProgressBar *option) const override;
    void paintEvent(QPaintEvent *event) override;

private:
    int m_position = 0;
};

} // namespace zb::desktop
