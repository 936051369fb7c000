/*
 * Shows a window of the model as one Qt widget: gauges, buttons and text boxes become child
 * widgets, while labels, pictures and panels are painted on the canvas itself. Input goes from Qt
 * events and widget signals through handOver into the model. Changes come back through
 * elementChanged, which updates a child widget at once or collects a painted element for
 * flushChanges. That compares the model with the looks kept in m_painted and asks for a repaint
 * where they differ. Once detach has cleared m_window, input, queued flushes and paints stop
 * early.
 */
#include "formcanvas.h"

#include "geometry.h"
#include "picturestore.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>

#include <cmath>

namespace zb::desktop {

namespace {

// The background is 507 x 477 pixels, a little larger than the window: its
// right and bottom edges lie outside.
constexpr QSize backgroundSize(507, 477);

// Gauges hold single-precision levels; the bar shows them in fine steps.
constexpr int gaugeSteps = 10000;

// Maps the level's share of its range to the bar's steps: 37.5 in a range of 0 to 100 is a share
// of 0.375, so step 3750.
int gaugePosition(const ui::Gauge &gauge)
{
    // Widened before the subtraction, so that the difference is not rounded to single precision.
    // An empty or reversed range would divide by zero or turn the bar round; it gives position 0
    // instead.
    const double span = double(gauge.maximum()) - double(gauge.minimum());
    const double share = span > 0 ? (double(gauge.value()) - double(gauge.minimum())) / span : 0;
    return static_cast<int>(std::lround(share * gaugeSteps));
}

Qt::Alignment toQt(ui::Align align)
{
    switch (align) {
    case ui::Align::Left:
        return Qt::AlignLeft;
    case ui::Align::Right:
        return Qt::AlignRight;
    case ui::Align::Center:
        return Qt::AlignHCenter;
    }
    return Qt::AlignLeft;
}

// A single border: a sunken frame two pixels wide along the inside of the
// box, whose last column and row are the box's own (QRect::right() and
// bottom() are the last pixel). The lines are filled pixel strips, so they
// fall on the same device pixels as the fill at every ratio.
void drawSunkenFrame(QPainter &painter, const QRect &box)
{
    // The bottom and right strips are filled last, so the top right and bottom left corners take
    // the second colour. In a box 20 wide from x = 0 the right strip is column 19.
    const auto lines
        = [&painter](const QRect &edge, const QColor &topLeft, const QColor &bottomRight) {
              painter.fillRect(QRect(edge.left(), edge.top(), edge.width(), 1), topLeft);
              painter.fillRect(QRect(edge.left(), edge.top(), 1, edge.height()), topLeft);
              painter.fillRect(QRect(edge.left(), edge.bottom(), edge.width(), 1), bottomRight);
              painter.fillRect(QRect(edge.right(), edge.top(), 1, edge.height()), bottomRight);
          };
    lines(box, QColor(128, 128, 128), Qt::white);
    // The second ring lies one pixel further in, which makes the frame two pixels wide; paintLabel
    // insets its text by the same two.
    lines(box.adjusted(1, 1, -1, -1), QColor(64, 64, 64), QColor(212, 208, 200));
}

} // namespace

// The window must outlive the canvas or be released with detach() first, as the canvas keeps a
// plain pointer to it. The helpers called here read m_window, so it is set before them.
FormCanvas::FormCanvas(ui::Window &window, std::function<void()> afterEvent, QWidget *parent)
    : QWidget(parent)
    , m_window(&window)
    , m_afterEvent(std::move(afterEvent))
{
    setFixedSize(toPixels(window.clientSize().width()), toPixels(window.clientSize().height()));
    // Without tracking, Qt reports moves only while a button is held, and the model would not hear
    // of a pointer that merely passes over.
    setMouseTracking(true);
    // With a background picture Qt can leave out clearing the canvas, since paintEvent draws that
    // picture first, underneath everything else.
    setAttribute(Qt::WA_OpaquePaintEvent, !window.backgroundPicture().isEmpty());
    window.setView(this);
    prefetchPictures();
    createWidgets();
    // The starting looks are what the first flush compares with; an element missing here would
    // count as hidden before.
    for (const ui::Element *element : window.elements())
        m_painted.insert(element, lookOf(*element));
}

FormCanvas::~FormCanvas()
{
    detach();
}

// Takes the canvas off the window, so that the model no longer reports to it. A second call, as
// from the destructor after an explicit one, finds null and leaves the window alone.
void FormCanvas::detach()
{
    if (m_window)
        m_window->setView(nullptr);
    m_window = nullptr;
}

FormCanvas::Look FormCanvas::lookOf(const ui::Element &element)
{
    Look look;
    look.visible = element.isVisible();
    look.box = ui::absoluteBox(element);
    if (const auto *label = dynamic_cast<const ui::Label *>(&element)) {
        look.text = label->text();
        // A label without a back colour is given a fixed value here, so that gaining or losing a
        // colour counts as a change of look.
        look.backColor = label->look().backColor.value_or(0xFFFFFFFF);
    }
    return look;
}

// Asks for the pictures the first paint will need, with the same names and boxes that painting
// uses later, at the ratio the canvas has now. Hidden and unnamed pictures are left out.
void FormCanvas::prefetchPictures()
{
    std::vector<PictureStore::Request> shown;
    if (const QString background = m_window->backgroundPicture(); !background.isEmpty())
        shown.push_back({ background, QRect(QPoint(0, 0), backgroundSize) });
    for (const ui::Element *element : m_window->elements()) {
        const auto *picture = dynamic_cast<const ui::Picture *>(element);
        if (picture && picture->isVisible() && !picture->picture().isEmpty())
            shown.push_back({ picture->picture(), toPixels(ui::absoluteBox(*picture)) });
    }
    PictureStore::instance().prefetch(shown, devicePixelRatioF());
}

void FormCanvas::createWidgets()
{
    QWidget *previous = nullptr;
    auto place = [this, &previous](const ui::Element &element, QWidget *widget) {
        widget->setObjectName(element.name());
        widget->setGeometry(toPixels(ui::absoluteBox(element)));
        widget->setVisible(element.isVisible());
        m_widgets.insert(&element, widget);
        previous = widget;
    };
    for (ui::Element *element : m_window->elements()) {
        if (auto *gauge = dynamic_cast<ui::Gauge *>(element)) {
            auto *bar = new QProgressBar(this);
            // The range comes before the value: QProgressBar ignores a value outside its range,
            // and 3750 lies beyond the default maximum of 100.
            bar->setRange(0, gaugeSteps);
            bar->setTextVisible(false);
            bar->setValue(gaugePosition(*gauge));
            place(*element, bar);
        } else if (auto *button = dynamic_cast<ui::Button *>(element)) {
            auto *push = new QPushButton(button->caption(), this);
            push->setFont(toQFont(button->font()));
            // In a dialog a push button is otherwise an automatic default, which Enter would
            // press.
            push->setAutoDefault(false);
            connect(push, &QPushButton::clicked, this, [this, button] {
                // The button is touched only inside the handler, which handOver drops after
                // detach, so a late click does not reach into a window already let go.
                handOver([button](ui::Window &) {
                    if (button->onClick)
                        button->onClick();
                });
            });
            place(*element, push);
        } else if (auto *box = dynamic_cast<ui::TextBox *>(element)) {
            auto *edit = new QLineEdit(box->text(), this);
            edit->setMaxLength(box->maxLength());
            edit->setFont(toQFont(box->font()));
            edit->setAlignment(toQt(box->align()) | Qt::AlignVCenter);
            if (box->foreColor()) {
                QPalette palette = edit->palette();
                palette.setColor(QPalette::Text, toQColor(*box->foreColor()));
                edit->setPalette(palette);
            }
            // The player's typing is plain text that goes to the model as is.
            connect(edit, &QLineEdit::textEdited, this, [this, box](const QString &text) {
                // textEdited is sent for the player's typing and not for setText, so a text that
                // syncWidget writes into the box is not handed back to the model.
                handOver([box, text](ui::Window &) { box->setText(text); });
            });
            place(*element, edit);
        }
    }
    const std::vector<ui::Element *> order = m_window->tabOrder();
    QWidget *first = nullptr;
    for (const ui::Element *element : order) {
        QWidget *widget = m_widgets.value(element);
        // A panel is drawn by the canvas, so the canvas takes its focus.
        if (!widget && element->kind() == ui::ElementKind::Panel && first == nullptr) {
            // A plain widget takes no focus by default, so Tab and clicks would pass the canvas
            // by. This happens only when the panel comes before any widget in the tab order.
            setFocusPolicy(Qt::StrongFocus);
            widget = this;
        }
        if (!widget)
            continue;
        // The first widget just opens the chain, and later ones are linked in pairs: for A, B, C
        // the calls are (A, B) and (B, C). It also replaces the value that place() left in
        // previous.
        if (first == nullptr)
            first = widget;
        else if (previous != nullptr)
            setTabOrder(previous, widget);
        previous = widget;
    }
    if (first) {
        first->setFocus(Qt::OtherFocusReason);
        // As when Tab brings the focus there: what the player types first
        // replaces the text the box opens with.
        if (auto *edit = qobject_cast<QLineEdit *>(first))
            edit->selectAll();
    }
}

// Brings over visibility, box, level and text. Captions, fonts, colours and length limits are set
// once in createWidgets and do not follow the model here.
void FormCanvas::syncWidget(const ui::Element &element)
{
    QWidget *widget = m_widgets.value(&element);
    if (!widget)
        return;
    widget->setVisible(element.isVisible());
    widget->setGeometry(toPixels(ui::absoluteBox(element)));
    // The cast relies on createWidgets having made a QProgressBar for a gauge, and likewise a
    // QLineEdit for a text box below; change them together.
    if (const auto *gauge = dynamic_cast<const ui::Gauge *>(&element))
        static_cast<QProgressBar *>(widget)->setValue(gaugePosition(*gauge));
    if (const auto *box = dynamic_cast<const ui::TextBox *>(&element)) {
        auto *edit = static_cast<QLineEdit *>(widget);
        // While the player types, the model's text already equals the box's. Setting it again
        // would move the cursor to the end and lose the undo history.
        if (edit->text() != box->text())
            edit->setText(box->text());
    }
}

void FormCanvas::elementChanged(const ui::Element &element, const QRect &)
{
    if (m_widgets.contains(&element)) {
        syncWidget(element);
        return;
    }
    // Collected and compared with what is on screen once the handler has
    // run, so that a text written twice in one tick ("50", then "50.00")
    // costs no paint when it ends as it began.
    m_dirty.insert(&element, QRect());
    // One queued flush serves all changes up to the time it runs; being queued, it waits until
    // control is back in the event loop.
    if (!m_flushPending) {
        m_flushPending = true;
        QMetaObject::invokeMethod(this, &FormCanvas::flushChanges, Qt::QueuedConnection);
    }
}

void FormCanvas::flushChanges()
{
    // Cleared first, so that a change reported from here on can queue a flush of its own.
    m_flushPending = false;
    if (!m_window)
        return;
    for (auto it = m_dirty.cbegin(); it != m_dirty.cend(); ++it) {
        const ui::Element *element = it.key();
        const Look now = lookOf(*element);
        Look &before = m_painted[element];
        if (now == before)
            continue;
        // Joins the old place and the new, so that a moved element is both erased and drawn. One
        // that was hidden and still is leaves the area empty and costs no paint.
        QRect area;
        if (before.visible)
            area |= toPixels(before.box);
        if (now.visible)
            area |= toPixels(now.box);
        before = now;
        if (!area.isEmpty())
            update(area.adjusted(-1, -1, 1, 1));
    }
    m_dirty.clear();
}

// The size of the text on a single line, in the model's twips: 40 x 13 pixels become 600 x 195.
QSize FormCanvas::measureText(const ui::Label &label) const
{
    const QFontMetrics metrics(toQFont(label.look().font));
    const QSize pixels(metrics.horizontalAdvance(label.text()), metrics.height());
    return pixels * twipsPerPixel;
}

void FormCanvas::paintEvent(QPaintEvent *)
{
    ++m_paintCount;
    QPainter painter(this);
    if (!m_window)
        return;
    const QString background = m_window->backgroundPicture();
    if (background.isEmpty())
        painter.fillRect(rect(), palette().color(QPalette::Window));
    else
        paintPicture(painter, background, QRect(QPoint(0, 0), backgroundSize));
    const auto &elements = m_window->elements();
    // Painted from the last element to the first, so the first in the list ends on top. Elements
    // with a parent are left to paintPanel, which clips them.
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        if ((*it)->parent() == nullptr)
            paintElement(painter, **it);
    }
}

void FormCanvas::paintElement(QPainter &painter, const ui::Element &element)
{
    // Child widgets paint themselves above the canvas.
    if (!element.isVisible() || m_widgets.contains(&element))
        return;
    const QRect box = toPixels(ui::absoluteBox(element));
    if (const auto *label = dynamic_cast<const ui::Label *>(&element))
        paintLabel(painter, *label, box);
    else if (const auto *picture = dynamic_cast<const ui::Picture *>(&element))
        paintPicture(painter, picture->picture(), box);
    else if (const auto *panel = dynamic_cast<const ui::Panel *>(&element))
        paintPanel(painter, *panel, box);
}

void FormCanvas::paintLabel(QPainter &painter, const ui::Label &label, const QRect &box)
{
    const ui::Label::Look &look = label.look();
    if (!look.transparent) {
        const QColor back
            = look.backColor ? toQColor(*look.backColor) : palette().color(QPalette::Button);
        painter.fillRect(box, back);
    }
    QRect textBox = box;
    if (look.border) {
        drawSunkenFrame(painter, box);
        textBox.adjust(2, 2, -2, -2);
    }
    painter.save();
    // Intersecting keeps the clip of an enclosing panel in force; replacing it would let a label
    // write past the panel's edge. Text too long for the box is cut off.
    painter.setClipRect(textBox, Qt::IntersectClip);
    painter.setFont(toQFont(look.font));
    painter.setPen(
        look.foreColor ? toQColor(*look.foreColor) : palette().color(QPalette::ButtonText));
    // Drawn as plain text: a name like "<b>x</b>" shows exactly so.
    painter.drawText(textBox, toQt(look.align) | Qt::AlignTop | Qt::TextWordWrap, label.text());
    painter.restore();
}

// Pictures are drawn on whole device pixels, counted from the device pixel
// where the canvas begins: at a fractional ratio the canvas itself may begin
// in the middle of one, and every picture is snapped the same way, so that
// the patches stay where the background expects them.
void FormCanvas::paintPicture(QPainter &painter, const QString &name, const QRect &box)
{
    if (name.isEmpty())
        return;
    const QTransform toDevice = painter.deviceTransform();
    const Placement placement = Placement::of(box, toDevice.m11());
    const QPointF origin = toDevice.map(QPointF(0, 0));
    // The origin is rounded once and whole pixels are added to it: an origin at 10.4 with a
    // placement at 30 starts the picture at device pixel 40.
    const QPoint at = QPoint(static_cast<int>(std::lround(origin.x())),
                          static_cast<int>(std::lround(origin.y())))
        + placement.pixels.topLeft();
    painter.save();
    // Undoing the device transform leaves a bare shift, so one unit of the painter is one device
    // pixel and the rendering is drawn without scaling.
    painter.setWorldTransform(
        QTransform::fromTranslate(at.x(), at.y()) * toDevice.inverted() * painter.worldTransform());
    const auto rendering = PictureStore::instance().picture(name, placement);
    rendering->draw(painter, QRect(QPoint(0, 0), rendering->size()));
    painter.restore();
}

void FormCanvas::paintPanel(QPainter &painter, const ui::Panel &panel, const QRect &box)
{
    painter.fillRect(box, toQColor(panel.backColor()));
    drawSunkenFrame(painter, box);
    painter.save();
    // Children have boxes in the window's coordinates, so the painter is clipped to the panel's
    // inside but not moved. A panel inside this one comes back here through paintElement and
    // narrows the clip further.
    painter.setClipRect(toPixels(panel.innerBox()), Qt::IntersectClip);
    const auto &elements = m_window->elements();
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        if ((*it)->parent() == &panel)
            paintElement(painter, **it);
    }
    painter.restore();
}

// The common way into the model for mouse events and widget signals; m_afterEvent runs after the
// handler, when the model has already changed.
void FormCanvas::handOver(const std::function<void(ui::Window &)> &event)
{
    if (!m_window)
        return;
    event(*m_window);
    if (m_afterEvent)
        m_afterEvent();
}

void FormCanvas::mouseMoveEvent(QMouseEvent *event)
{
    // toTwips gives the middle of the pixel: pixel 10 becomes 157, so rounding at a box's edge
    // does not decide the hit.
    const QPoint at = toTwips(event->position().toPoint());
    handOver([at](ui::Window &window) { window.mouseMove(at); });
}

void FormCanvas::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = toTwips(event->position().toPoint());
    handOver([at](ui::Window &window) { window.mousePress(at); });
}

void FormCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Qt keeps sending the mouse to the widget that was pressed, so the release may lie outside
    // the canvas: pixel -1 becomes -8 twips.
    const QPoint at = toTwips(event->position().toPoint());
    handOver([at](ui::Window &window) { window.mouseRelease(at); });
}

// Qt sends this in place of the second press. QWidget's own version would pass it on as a press;
// here the model gets a double click alone.
void FormCanvas::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = toTwips(event->position().toPoint());
    handOver([at](ui::Window &window) { window.doubleClick(at); });
}

} // namespace zb::desktop
