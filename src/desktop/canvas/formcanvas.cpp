#include "formcanvas.h"

#include "artwork.h"
#include "desktop/pictures/picturestore.h"
#include "geometry.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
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
    , m_focus(*this, window, m_widgets,
          [this](const std::function<void()> &handler) { handOver(handler); })
    , m_texts(window)
    , m_changes(window, pictures)
{
    setFixedSize(toPixels(window.clientSize().width()), toPixels(window.clientSize().height()));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, !window.backgroundPicture().isEmpty());
    connect(&m_focus, &CanvasFocus::focusMoved, this, [this](const ui::Element &element) {
        tellListeners([&](CanvasListener &listener) { listener.focusMoved(element); });
    });
    connect(&m_focus, &CanvasFocus::aboutToFollow, this,
        [this] { tellListeners([](CanvasListener &listener) { listener.focusAboutToFollow(); }); });
    window.setView(this);
}

FormCanvas::~FormCanvas()
{
    detach();
}

void FormCanvas::detach()
{
    if (!m_window)
        return;
    tellListeners([](CanvasListener &listener) { listener.detached(); });
    m_focus.detach();
    m_window->setView(nullptr);
    m_window = nullptr;
}

void FormCanvas::addListener(CanvasListener &listener)
{
    m_listeners.push_back(&listener);
}

void FormCanvas::removeListener(CanvasListener &listener)
{
    std::erase(m_listeners, &listener);
}

template <typename Tell> void FormCanvas::tellListeners(Tell tell)
{
    // A listener may go while it is told.
    for (CanvasListener *listener : std::vector(m_listeners))
        tell(*listener);
}

const ui::Element *FormCanvas::elementOf(const QWidget *widget) const
{
    if (!m_window)
        return nullptr;
    for (const ui::Element *element : m_window->elements()) {
        if (m_widgets.widgetOf(*element) == widget)
            return element;
    }
    return nullptr;
}

std::vector<PictureStore::Request> FormCanvas::picturesShown(const ui::Window &window)
{
    std::vector<PictureStore::Request> shown;
    if (const QString background = window.backgroundPicture(); !background.isEmpty())
        shown.push_back({ background, QRect(QPoint(0, 0), artwork::backgroundSize) });
    for (const ui::Element *element : window.elements()) {
        const auto *picture = ui::as<ui::Picture>(element);
        if (picture && picture->isVisible() && !picture->picture().isEmpty())
            shown.push_back({ picture->picture(), toPixels(ui::absoluteBox(*picture)) });
    }
    return shown;
}

void FormCanvas::prefetchPictures(
    PictureStore &pictures, const ui::Window &window, qreal devicePixelRatio)
{
    pictures.prefetch(picturesShown(window), devicePixelRatio);
}

void FormCanvas::elementChanged(const ui::Element &element)
{
    m_focus.modelChanged(element);
    tellListeners([&](CanvasListener &listener) { listener.elementChanged(element); });
    if (WidgetMirror::isWidget(element.kind())) {
        m_widgets.sync(element);
        return;
    }
    if (m_changes.collect(element))
        QMetaObject::invokeMethod(this, &FormCanvas::repaintChanged, Qt::QueuedConnection);
}

void FormCanvas::repaintChanged()
{
    if (!m_window)
        return;
    const ScreenChanges::Repaint repaint = m_changes.take(devicePixelRatioF());
    for (const QString &picture : repaint.hidden)
        m_shown.remove(picture);
    const int margin = edgeMargin(devicePixelRatioF());
    for (const QRect &area : repaint.areas)
        update(area.adjusted(-margin, -margin, margin, margin));
}

QSize FormCanvas::measureText(const ui::Label &label) const
{
    return m_texts.sizeOf(label) * twipsPerPixel;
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
        textBox.adjust(LabelTexts::borderWidth, LabelTexts::borderWidth, -LabelTexts::borderWidth,
            -LabelTexts::borderWidth);
    }
    painter.save();
    // The text stays in its box, clipped once: every clip costs Qt a table
    // of every line of the window. A paint of the label alone is clipped
    // to the box already; at a fractional ratio the paint's clip may
    // differ along the edges, so there ours is always set. Qt's own clip
    // to the same box is never needed.
    if (edgeMargin(painter) != 0 || !textBox.contains(region.boundingRect()))
        painter.setClipRect(textBox, Qt::IntersectClip);
    painter.setFont(m_texts.fontOf(label));
    painter.setPen(
        look.foreColor ? toQColor(*look.foreColor) : palette().color(QPalette::ButtonText));
    // Drawn as plain text: a name like "<b>x</b>" shows exactly so.
    QRectF writeIn(textBox);
    writeIn.setTop(m_texts.textTop(label, textBox));
    painter.drawText(writeIn, toQt(look.align) | Qt::AlignTop | Qt::TextWordWrap | Qt::TextDontClip,
        label.text());
    painter.restore();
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
    std::vector<QRect> parts;
    for (const QRect &part : region.intersected(box.adjusted(-margin, -margin, margin, margin)))
        parts.push_back(toDevice.mapRect(QRectF(part)).toAlignedRect().translated(-at));
    rendering->draw(painter, parts);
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
