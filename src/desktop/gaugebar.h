#pragma once

#include <QProgressBar>

namespace zb::desktop {

// A level's bar as the platform's style draws it, painted a small tile at
// a time. Painted whole, the raster engine shares out any fill of a
// hundred spans or more over Qt's thread pool (an antialiased line along
// the bar is one span for each of its pixels), whose workers would then
// wake for every step the bar takes while the pet sits idle.
class GaugeBar : public QProgressBar {
public:
    using QProgressBar::QProgressBar;

    // A tile in device pixels: a line across it, even one that straddles
    // two rows, and the fill's edges down it stay well below the span
    // count that the engine shares out (96).
    static constexpr int tileColumns = 64;
    static constexpr int tileRows = 16;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace zb::desktop
