#pragma once

#include "canvasfocus.h"
#include "canvaslistener.h"
#include "desktop/pictures/picturestore.h"
#include "evententry.h"
#include "labeltexts.h"
#include "screenchanges.h"
#include "ui/window.h"
#include "widgetmirror.h"

#include <QHash>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace zb::desktop {

class Rendering;

// Draws one window of the game from its element model: labels, pictures
// and panels are painted in stacking order, bottom first, repainting only
// where something changed (ScreenChanges); buttons, gauges and text boxes
// are real widgets (WidgetMirror); the keyboard focus among the painted
// elements is the canvas's own (CanvasFocus). Mouse events go to the
// model's hit test. Whoever follows the canvas from outside registers as
// its listener.
class FormCanvas : public QWidget, public ui::WindowView {
    Q_OBJECT
public:
    // Mouse, keyboard and widget events reach the model through enter.
    FormCanvas(
        ui::Window &window, EventEntry enter, PictureStore &pictures, QWidget *parent = nullptr);
    ~FormCanvas() override;

    // The model window is gone; nothing is handed to it any more.
    void detach();

    void addListener(CanvasListener &listener);
    void removeListener(CanvasListener &listener);

    // ui::WindowView
    void elementChanged(const ui::Element &element) override;
    QSize measureText(const ui::Label &label) const override;

    // Starts rendering the pictures a window shows on a worker, for a
    // canvas about to be made for it on a screen of this ratio, so that
    // they are ready by its first paint.
    static void prefetchPictures(
        PictureStore &pictures, const ui::Window &window, qreal devicePixelRatio);
    // The pictures a window shows as it is now, with their logical boxes.
    static std::vector<PictureStore::Request> picturesShown(const ui::Window &window);

    // How many paint events have run; the benchmarks read it.
    int paintCount() const { return m_paintCount; }

    // The model window, or null once it is gone.
    ui::Window *model() const { return m_window; }
    // The widget that shows an element, or null for a painted one; and the
    // element a widget shows, or null.
    QWidget *widgetOf(const ui::Element &element) const { return m_widgets.widgetOf(element); }
    const ui::Element *elementOf(const QWidget *widget) const;
    const CanvasFocus &focus() const { return m_focus; }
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
    template <typename Tell> void tellListeners(Tell tell);
    void repaintChanged();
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
    LabelTexts m_texts;
    ScreenChanges m_changes;
    std::vector<CanvasListener *> m_listeners;
    // The renderings of the pictures on screen, by name, so that the
    // picture store keeps them however long the window rests; a picture
    // that goes out of view is let go.
    QHash<QString, std::shared_ptr<const Rendering>> m_shown;
    int m_paintCount = 0;
};

} // namespace zb::desktop
