#pragma once

#include "canvasfocus.h"
#include "desktop/access/accessibility.h"
#include "evententry.h"
#include "ui/window.h"
#include "widgetmirror.h"

#include <QFont>
#include <QHash>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zb::desktop {

class PictureStore;
class Rendering;

// Draws one window of the game from its element model: labels, pictures
// and panels are painted in stacking order, bottom first; buttons, gauges
// and text boxes are real widgets (see WidgetMirror). Mouse events go to
// the model's hit test.
class FormCanvas : public QWidget, public ui::WindowView {
    Q_OBJECT
public:
    // Mouse, keyboard and widget events reach the model through enter.
    FormCanvas(
        ui::Window &window, EventEntry enter, PictureStore &pictures, QWidget *parent = nullptr);
    ~FormCanvas() override;

    // The model window is gone; nothing is handed to it any more.
    void detach();

    // ui::WindowView
    void elementChanged(const ui::Element &element) override;
    QSize measureText(const ui::Label &label) const override;

    // Starts rendering the pictures a window shows on a worker, for a
    // canvas about to be made for it on a screen of this ratio, so that
    // they are ready by its first paint.
    static void prefetchPictures(
        PictureStore &pictures, const ui::Window &window, qreal devicePixelRatio);

    // How many paint events have run; the benchmarks read it.
    int paintCount() const { return m_paintCount; }

    // The model window, or null once it is gone.
    ui::Window *model() const { return m_window; }
    // The widget that shows an element, or null for a painted one.
    QWidget *widgetOf(const ui::Element &element) const { return m_widgets.widgetOf(element); }
    CanvasFocus &focus() { return m_focus; }
    const CanvasFocus &focus() const { return m_focus; }
    CanvasAccessibility &accessibility() { return m_accessibility; }
    // Runs a handler of the model as an event of this canvas.
    void handOver(const std::function<void()> &handler);
    // A click from the keyboard or a screen reader: the mouse's handler.
    void click(const ui::Element &element);

protected:
    bool event(QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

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
    void findSharedLines(const ui::Window &window);

    // A label's font, and the size of its text in that font, made when
    // they change rather than at every paint or layout.
    struct LabelText {
        ui::FontSpec spec;
        QFont font;
        int height = 0;
        qreal ascent = 0;
        QString text;
        QSize pixels; // invalid until measured
        QHash<QString, int> widths; // of the texts it has had
    };
    LabelText &textOf(const ui::Label &label) const;
    qreal textTop(const ui::Label &label, const QRect &textBox) const;

    void repaintChanged();
    std::optional<QRect> swappedPart(
        const ui::Element &gone, const ui::Element &come, const QRect &box);
    QRegion coveredWhole(const QPainter &painter, const QRegion &region) const;
    QColor labelBack(const ui::Label::Look &look) const;
    void paintElement(QPainter &painter, const ui::Element &element, const QRegion &region);
    void paintLabel(
        QPainter &painter, const ui::Label &label, const QRect &box, const QRegion &region);
    void paintPicture(
        QPainter &painter, const QString &name, const QRect &box, const QRegion &region);
    void paintPanel(
        QPainter &painter, const ui::Panel &panel, const QRect &box, const QRegion &region);

    ui::Window *m_window;
    EventEntry m_enter;
    PictureStore &m_pictures;
    WidgetMirror m_widgets;
    CanvasFocus m_focus;
    CanvasAccessibility m_accessibility;
    // Every painted element as it is on screen.
    QHash<const ui::Element *, Look> m_onScreen;
    // Painted elements changed since the last repaint, compared with the
    // screen once the handler that changed them has run.
    std::vector<const ui::Element *> m_changed;
    mutable QHash<const ui::Label *, LabelText> m_texts;
    // The labels that write on the line of a bordered label beside them,
    // as a level's readout and unit on their caption's.
    QHash<const ui::Label *, const ui::Label *> m_lineOf;
    // The renderings of the pictures on screen, by name, so that the
    // picture store keeps them however long the window rests; a picture
    // that goes out of view is let go.
    QHash<QString, std::shared_ptr<const Rendering>> m_shown;
    // Where two pictures that take each other's place differ, for the
    // renderings it was found for.
    struct Swap {
        std::weak_ptr<const Rendering> before, after;
        std::optional<QRect> part; // device pixels of the renderings
    };
    QHash<std::pair<const ui::Element *, const ui::Element *>, Swap> m_swaps;
    int m_paintCount = 0;
};

} // namespace zb::desktop
