#pragma once

#include "ui/window.h"

#include <QFont>
#include <QHash>
#include <QRect>
#include <QSize>
#include <QString>

namespace zb::desktop {

// The texts of a window's labels as the canvas measures and lays them out:
// each label's font and its line, made when the font changes rather than
// at every paint or layout, and the widths of the texts it has had.
class LabelTexts {
public:
    explicit LabelTexts(const ui::Window &window);

    // A single border takes this many pixels on every side of a label.
    static constexpr int borderWidth = 2;

    const QFont &fontOf(const ui::Label &label) const;
    // The size of the label's text in pixels. An auto-sized label asks for
    // it whenever its box is wanted, at every paint and every hit test among
    // others; it is measured only when its text or font has changed, and a
    // text it has had before, as the clock's seconds come back every
    // minute, not at all.
    QSize sizeOf(const ui::Label &label) const;
    // Where the label's first line of text begins: at the top of its text
    // box, or where its letters stand on the line of the bordered label
    // beside it.
    qreal textTop(const ui::Label &label, const QRect &textBox) const;

private:
    struct Text {
        ui::FontSpec spec;
        QFont font;
        int height = 0;
        qreal ascent = 0;
        QString text;
        QSize pixels; // invalid until measured
        QHash<QString, int> widths; // of the texts it has had
    };
    Text &textOf(const ui::Label &label) const;

    mutable QHash<const ui::Label *, Text> m_texts;
    // The labels that write on the line of a bordered label beside them,
    // as a level's readout and unit on their caption's.
    QHash<const ui::Label *, const ui::Label *> m_lineOf;
};

} // namespace zb::desktop
