#include "labeltexts.h"

#include "geometry.h"

#include <QFontMetrics>
#include <QFontMetricsF>

namespace zb::desktop {

namespace {

// The widths of a label's texts kept for when they come back: enough for
// the clock's sixty seconds.
constexpr qsizetype widthsKept = 64;

} // namespace

// A row of labels of one top and height, one of them with a border, reads
// as one line: the others write on the bordered one's line, though the
// border sets its text two pixels in and their fonts may be larger.
LabelTexts::LabelTexts(const ui::Window &window)
{
    for (const ui::Element *element : window.elements()) {
        const auto *label = ui::as<ui::Label>(element);
        if (!label || label->look().border)
            continue;
        for (const ui::Element *other : window.elements()) {
            const auto *bordered = ui::as<ui::Label>(other);
            if (bordered && bordered->look().border && bordered->parent() == label->parent()
                && bordered->box().top() == label->box().top()
                && bordered->box().height() == label->box().height())
                m_lineOf.insert(label, bordered);
        }
    }
}

LabelTexts::Text &LabelTexts::textOf(const ui::Label &label) const
{
    const auto found = m_texts.find(&label);
    Text &text = found != m_texts.end() ? *found : m_texts[&label];
    if (found == m_texts.end() || !(text.spec == label.look().font)) {
        text.spec = label.look().font;
        text.font = toQFont(text.spec);
        text.height = QFontMetrics(text.font).height();
        text.ascent = QFontMetricsF(text.font).ascent();
        text.widths.clear();
        text.pixels = QSize();
    }
    return text;
}

const QFont &LabelTexts::fontOf(const ui::Label &label) const
{
    return textOf(label).font;
}

QSize LabelTexts::sizeOf(const ui::Label &label) const
{
    Text &text = textOf(label);
    if (!text.pixels.isValid() || text.text != label.text()) {
        text.text = label.text();
        auto width = text.widths.constFind(text.text);
        if (width == text.widths.cend()) {
            if (text.widths.size() >= widthsKept)
                text.widths.clear();
            width = text.widths.insert(
                text.text, QFontMetrics(text.font).horizontalAdvance(text.text));
        }
        text.pixels = QSize(*width, text.height);
    }
    return text.pixels;
}

// Both lines are found in logical pixels from the fonts' own ascents,
// which the text's layout adds to its top: the same line then falls on the
// same row of device pixels at every ratio.
qreal LabelTexts::textTop(const ui::Label &label, const QRect &textBox) const
{
    const ui::Label *bordered = m_lineOf.value(&label);
    if (!bordered)
        return textBox.top();
    const qreal line
        = toPixels(ui::absoluteBox(*bordered)).top() + borderWidth + textOf(*bordered).ascent;
    return line - textOf(label).ascent;
}

} // namespace zb::desktop
