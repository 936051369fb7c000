#include "formcanvas.h"

#include "artwork.h"
#include "desktop/pictures/picturestore.h"
#include "geometry.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace zb::desktop {

namespace {

// A single border: a sunken frame two pixels wide along the inside of the
// box, whose last column and row are the box's own (QRect::right() and
// bottom() are the last pixel). The lines are filled pixel strips, so they
// fall on the same device pixels as the fill at every ratio.
void drawSunkenFrame(QPainter &painter, const QRect &box)
{
    const auto lines
        = [&painter](const QRect &edge, const QColor &topLeft, const QColor &bottomRight) {
              painter.fillRect(QRect(edge.left(), edge.top(), edge.width(), 1), topLeft);
              painter.fillRect(QRect(edge.left(), edge.top(), 1, edge.height()), topLeft);
              painter.fillRect(QRect(edge.left(), edge.bottom(), edge.width(), 1), bottomRight);
              painter.fillRect(QRect(edge.right(), edge.top(), 1, edge.height()), bottomRight);
          };
    lines(box, QColor(128, 128, 128), Qt::white);
    lines(box.adjusted(1, 1, -1, -1), QColor(64, 64, 64), QColor(212, 208, 200));
}

// A single border takes two pixels on every side of the box.
constexpr int borderWidth = 2;

constexpr std::chrono::seconds restBeforeLettingGo { 5 };

// The widths of a label's texts kept for when they come back: enough for
// the clock's sixty seconds.
constexpr qsizetype widthsKept = 64;

// At a fractional ratio the device pixels along an element's edges are
// only partly the element's. There a change repaints one logical pixel
// around the element, an element is painted where a region comes within a
// pixel of it, and it covers what lies under it only from a pixel inside.
// At a whole ratio every device pixel is wholly one element's or the next
// one's, and a box is exactly what it covers.
int edgeMargin(qreal ratio)
{
    return ratio == std::floor(ratio) ? 0 : 1;
}

int edgeMargin(const QPainter &painter)
{
    return edgeMargin(painter.deviceTransform().m11());
}

} // namespace

FormCanvas::FormCanvas(
    ui::Window &window, EventEntry enter, PictureStore &pictures, QWidget *parent)
    : QWidget(parent)
    , m_window(&window)
    , m_enter(std::move(enter))
    , m_pictures(pictures)
    , m_widgets(*this, window, [this](const std::function<void()> &handler) { handOver(handler); })
    , m_focus(*this, window)
    , m_accessibility(*this, window)
{
    setFixedSize(toPixels(window.clientSize().width()), toPixels(window.clientSize().height()));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, !window.backgroundPicture().isEmpty());
    window.setView(this);
    for (const ui::Element *element : window.elements()) {
        if (!WidgetMirror::isWidget(element->kind()))
            m_onScreen.insert(element, lookOf(*element));
    }
    findSharedLines(window);
}

// A row of labels of one top and height, one of them with a border, reads
// as one line: the others write on the bordered one's line, though the
// border sets its text two pixels in and their fonts may be larger.
void FormCanvas::findSharedLines(const ui::Window &window)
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

FormCanvas::~FormCanvas()
{
    detach();
}

void FormCanvas::detach()
{
    m_accessibility.detach();
    if (m_window)
        m_window->setView(nullptr);
    m_window = nullptr;
}

FormCanvas::Look FormCanvas::lookOf(const ui::Element &element)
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

void FormCanvas::prefetchPictures(
    PictureStore &pictures, const ui::Window &window, qreal devicePixelRatio)
{
    std::vector<PictureStore::Request> shown;
    if (const QString background = window.backgroundPicture(); !background.isEmpty())
        shown.push_back({ background, QRect(QPoint(0, 0), artwork::backgroundSize) });
    for (const ui::Element *element : window.elements()) {
        const auto *picture = ui::as<ui::Picture>(element);
        if (picture && picture->isVisible() && !picture->picture().isEmpty())
            shown.push_back({ picture->picture(), toPixels(ui::absoluteBox(*picture)) });
    }
    pictures.prefetch(shown, devicePixelRatio);
}

void FormCanvas::elementChanged(const ui::Element &element)
{
    m_focus.modelChanged(element);
    m_accessibility.modelChanged();
    if (WidgetMirror::isWidget(element.kind())) {
        m_widgets.sync(element);
        return;
    }
    // Collected and compared with what is on screen once the handler has
    // run, so that a text written twice in one tick ("50", then "50.00")
    // costs no paint when it ends as it began.
    if (m_changed.empty())
        QMetaObject::invokeMethod(this, &FormCanvas::repaintChanged, Qt::QueuedConnection);
    m_changed.push_back(&element);
}

void FormCanvas::repaintChanged()
{
    const std::vector<const ui::Element *> changed = std::exchange(m_changed, {});
    if (!m_window)
        return;
    struct Change {
        const ui::Element *element;
        Look before, now;
        bool painted = false;
    };
    std::vector<Change> changes;
    for (const ui::Element *element : changed) {
        const auto seen = [element](const Change &change) { return change.element == element; };
        if (std::any_of(changes.begin(), changes.end(), seen))
            continue;
        const Look now = lookOf(*element);
        if (const auto *picture = ui::as<ui::Picture>(element); picture && !now.visible)
            m_shown.remove(picture->picture());
        if (const Look &before = m_onScreen[element]; now != before)
            changes.push_back({ element, before, now });
    }
    const int margin = edgeMargin(devicePixelRatioF());
    const auto repaint
        = [&](const QRect &area) { update(area.adjusted(-margin, -margin, margin, margin)); };
    // A picture that takes the place of another, as the smoke's two frames
    // do in turn, repaints only where the two differ.
    for (Change &gone : changes) {
        for (Change &come : changes) {
            if (gone.painted || come.painted || !gone.before.visible || gone.now.visible
                || come.before.visible || !come.now.visible || come.now.box != gone.before.box)
                continue;
            const std::optional<QRect> part
                = swappedPart(*gone.element, *come.element, toPixels(come.now.box));
            if (part) {
                repaint(*part);
                gone.painted = come.painted = true;
            }
        }
    }
    for (const Change &change : changes) {
        m_onScreen[change.element] = change.now;
        if (change.painted)
            continue;
        QRect area;
        if (change.before.visible)
            area |= toPixels(change.before.box);
        if (change.now.visible)
            area |= toPixels(change.now.box);
        if (!area.isEmpty())
            repaint(area);
    }
    // Something changes every second while the game runs, and then the
    // pictures out of view for a while go: the close-ups of an action a few
    // seconds after it, while the smoke frames, each out of view for a
    // moment at a time, stay.
    m_pictures.letGo(restBeforeLettingGo);
}

// Where the screen changes when the picture `come` takes the place of
// `gone` in `box`, both opaque and with nothing shown between them, before
// or now: where their renderings differ. Nothing if that cannot be told
// cheaply. Called while the screen's looks are still those before the
// change.
std::optional<QRect> FormCanvas::swappedPart(
    const ui::Element &gone, const ui::Element &come, const QRect &box)
{
    const auto *from = ui::as<ui::Picture>(&gone);
    const auto *to = ui::as<ui::Picture>(&come);
    if (!from || !to || from->parent() != to->parent() || from->picture().isEmpty()
        || to->picture().isEmpty())
        return std::nullopt;
    const auto &elements = m_window->elements();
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
    const qreal ratio = devicePixelRatioF();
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

FormCanvas::LabelText &FormCanvas::textOf(const ui::Label &label) const
{
    const auto found = m_texts.find(&label);
    LabelText &text = found != m_texts.end() ? *found : m_texts[&label];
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

// An auto-sized label asks for its size whenever its box is wanted, at
// every paint and every hit test among others; it is measured only when
// its text or font has changed, and a text it has had before, as the
// clock's seconds come back every minute, not at all.
QSize FormCanvas::measureText(const ui::Label &label) const
{
    LabelText &text = textOf(label);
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
    return text.pixels * twipsPerPixel;
}

// A paint draws the elements that meet its region, and of a picture only
// the part in it: most paints are for one changed label or picture, and
// the rest of the window is as it was.
void FormCanvas::paintEvent(QPaintEvent *event)
{
    ++m_paintCount;
    QPainter painter(this);
    if (!m_window)
        return;
    // The room only where no element covers it whole: the smoke that
    // comes and goes every second and a half lies over its part of the
    // room, and a close-up over most of it.
    const QRegion room = event->region() - coveredWhole(painter, event->region());
    const QString background = m_window->backgroundPicture();
    if (background.isEmpty()) {
        for (const QRect &part : room)
            painter.fillRect(part, palette().color(QPalette::Window));
    } else if (!room.isEmpty()) {
        paintPicture(painter, background, QRect(QPoint(0, 0), artwork::backgroundSize), room);
    }
    const auto &elements = m_window->elements();
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        if ((*it)->parent() == nullptr)
            paintElement(painter, **it, event->region());
    }
    m_focus.paintFrame(painter);
}

// The part of the region that shown elements cover whole with their own
// pixels.
QRegion FormCanvas::coveredWhole(const QPainter &painter, const QRegion &region) const
{
    QRegion covered;
    const qreal ratio = painter.deviceTransform().m11();
    const int inset = edgeMargin(ratio);
    for (const ui::Element *element : m_window->elements()) {
        if (element->parent() != nullptr || !element->isVisible())
            continue;
        const QRect box = toPixels(ui::absoluteBox(*element));
        const QRect inside = box.adjusted(inset, inset, -inset, -inset);
        if (!region.intersects(inside))
            continue;
        bool opaque = false;
        if (const auto *picture = ui::as<ui::Picture>(element)) {
            opaque = !picture->picture().isEmpty()
                && m_pictures.picture(picture->picture(), Placement::of(box, ratio))->isOpaque();
        } else if (const auto *label = ui::as<ui::Label>(element)) {
            opaque = !label->look().transparent && labelBack(label->look()).alpha() == 255;
        } else if (const auto *panel = ui::as<ui::Panel>(element)) {
            opaque = toQColor(panel->backColor()).alpha() == 255;
        }
        if (opaque)
            covered += inside;
    }
    return covered;
}

QColor FormCanvas::labelBack(const ui::Label::Look &look) const
{
    return look.backColor ? toQColor(*look.backColor) : palette().color(QPalette::Button);
}

void FormCanvas::paintElement(QPainter &painter, const ui::Element &element, const QRegion &region)
{
    if (!element.isVisible())
        return;
    const QRect box = toPixels(ui::absoluteBox(element));
    // At a fractional ratio a picture also fills the device pixels its box
    // only partly covers, which reach into the logical pixels around it.
    const int margin = edgeMargin(painter);
    if (!region.intersects(box.adjusted(-margin, -margin, margin, margin)))
        return;
    if (const auto *label = ui::as<ui::Label>(&element))
        paintLabel(painter, *label, box, region);
    else if (const auto *picture = ui::as<ui::Picture>(&element))
        paintPicture(painter, picture->picture(), box, region);
    else if (const auto *panel = ui::as<ui::Panel>(&element))
        paintPanel(painter, *panel, box, region);
}

void FormCanvas::paintLabel(
    QPainter &painter, const ui::Label &label, const QRect &box, const QRegion &region)
{
    const ui::Label::Look &look = label.look();
    if (!look.transparent)
        painter.fillRect(box, labelBack(look));
    QRect textBox = box;
    if (look.border) {
        drawSunkenFrame(painter, box);
        textBox.adjust(borderWidth, borderWidth, -borderWidth, -borderWidth);
    }
    painter.save();
    // The text stays in its box, clipped once: every clip costs Qt a table
    // of every line of the window. A paint of the label alone is clipped
    // to the box already; at a fractional ratio the paint's clip may
    // differ along the edges, so there ours is always set. Qt's own clip
    // to the same box is never needed.
    if (edgeMargin(painter) != 0 || !textBox.contains(region.boundingRect()))
        painter.setClipRect(textBox, Qt::IntersectClip);
    painter.setFont(textOf(label).font);
    painter.setPen(
        look.foreColor ? toQColor(*look.foreColor) : palette().color(QPalette::ButtonText));
    // Drawn as plain text: a name like "<b>x</b>" shows exactly so.
    QRectF writeIn(textBox);
    writeIn.setTop(textTop(label, textBox));
    painter.drawText(writeIn, toQt(look.align) | Qt::AlignTop | Qt::TextWordWrap | Qt::TextDontClip,
        label.text());
    painter.restore();
}

// Where a label's first line of text begins: at the top of its box, or
// where its letters stand on the line of the bordered label beside it.
// Both lines are found in logical pixels from the fonts' own ascents,
// which the text's layout adds to its top: the same line then falls on
// the same row of device pixels at every ratio.
qreal FormCanvas::textTop(const ui::Label &label, const QRect &textBox) const
{
    const ui::Label *bordered = m_lineOf.value(&label);
    if (!bordered)
        return textBox.top();
    const qreal line
        = toPixels(ui::absoluteBox(*bordered)).top() + borderWidth + textOf(*bordered).ascent;
    return line - textOf(label).ascent;
}

// Pictures are drawn on whole device pixels, counted from the device pixel
// where the canvas begins: at a fractional ratio the canvas itself may begin
// in the middle of one, and every picture is snapped the same way, so that
// the patches stay where the background expects them.
void FormCanvas::paintPicture(
    QPainter &painter, const QString &name, const QRect &box, const QRegion &region)
{
    if (name.isEmpty())
        return;
    const QTransform toDevice = painter.deviceTransform();
    const Placement placement = Placement::of(box, toDevice.m11());
    const QPointF origin = toDevice.map(QPointF(0, 0));
    const QPoint at = QPoint(static_cast<int>(std::lround(origin.x())),
                          static_cast<int>(std::lround(origin.y())))
        + placement.pixels.topLeft();
    painter.save();
    painter.setWorldTransform(
        QTransform::fromTranslate(at.x(), at.y()) * toDevice.inverted() * painter.worldTransform());
    const auto rendering = m_pictures.picture(name, placement);
    if (std::shared_ptr<const Rendering> &held = m_shown[name]; held != rendering)
        held = rendering;
    // Only the part in the region, in the rendering's own pixels: a packed
    // rendering unpacks the tiles it draws.
    const int margin = edgeMargin(toDevice.m11());
    for (const QRect &part : region.intersected(box.adjusted(-margin, -margin, margin, margin))) {
        rendering->draw(painter, toDevice.mapRect(QRectF(part)).toAlignedRect().translated(-at));
    }
    painter.restore();
}

void FormCanvas::paintPanel(
    QPainter &painter, const ui::Panel &panel, const QRect &box, const QRegion &region)
{
    painter.fillRect(box, toQColor(panel.backColor()));
    drawSunkenFrame(painter, box);
    painter.save();
    painter.setClipRect(toPixels(panel.innerBox()), Qt::IntersectClip);
    const auto &elements = m_window->elements();
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        if ((*it)->parent() == &panel)
            paintElement(painter, **it, region);
    }
    painter.restore();
}

void FormCanvas::handOver(const std::function<void()> &handler)
{
    if (m_window)
        m_enter(handler);
}

void FormCanvas::click(const ui::Element &element)
{
    handOver([&element] {
        if (element.onClick)
            element.onClick();
    });
}

bool FormCanvas::event(QEvent *event)
{
    if (event->type() == QEvent::KeyPress)
        m_focus.keyboardUsed();
    return QWidget::event(event);
}

bool FormCanvas::focusNextPrevChild(bool next)
{
    if (m_focus.tab(next))
        return true;
    const bool moved = QWidget::focusNextPrevChild(next);
    if (hasFocus())
        m_focus.wrap(next);
    return moved;
}

void FormCanvas::focusInEvent(QFocusEvent *event)
{
    m_focus.focusIn(event->reason());
}

void FormCanvas::focusOutEvent(QFocusEvent *)
{
    m_focus.focusOut();
}

void FormCanvas::keyPressEvent(QKeyEvent *event)
{
    if (!m_focus.keyPress(*event))
        QWidget::keyPressEvent(event);
}

void FormCanvas::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = toTwips(event->position().toPoint());
    handOver([this, at] { m_window->mouseMove(at); });
}

void FormCanvas::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = toTwips(event->position().toPoint());
    handOver([this, at] { m_window->mousePress(at); });
}

void FormCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = toTwips(event->position().toPoint());
    handOver([this, at] { m_window->mouseRelease(at); });
}

void FormCanvas::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = toTwips(event->position().toPoint());
    handOver([this, at] { m_window->doubleClick(at); });
}

} // namespace zb::desktop
