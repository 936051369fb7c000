#pragma once

#include "desktop/access/canvasaccessibility.h"
#include "desktop/canvas/formcanvas.h"

#include <QWidget>

#include <functional>
#include <memory>

class QSizeGrip;

namespace zb::desktop {

class TitleBar;

// The top-level window around a canvas: title bar, frame, menu bar and
// icon as the model window asks for them. Where the compositor draws no
// title bar, the frame draws its own.
class WindowFrame : public QWidget {
    Q_OBJECT
public:
    WindowFrame(ui::Window &window, const EventEntry &enter, PictureStore &pictures);

    FormCanvas &canvas() { return *m_canvas; }
    // The model window is gone; the frame only waits to be deleted.
    void detach();
    // Shows the window. The first time it is placed: over the middle of
    // the window it belongs to, if any (a dialog of the shown main window),
    // else in the middle of the screen. The window it belongs to is what
    // compositors place a dialog by and keep it above.
    void showCentred(WindowFrame *owner = nullptr);

    // The title bar's close control was used.
    std::function<void()> onCloseControl;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenuBar(ui::Window &window, const EventEntry &enter);
    // Makes room for the game's own title bar at the screen's density.
    void fitTitleBar();

    FormCanvas *m_canvas;
    // What a screen reader is told of the canvas, for as long as the frame
    // shows it.
    std::unique_ptr<CanvasAccessibility> m_accessibility;
    TitleBar *m_titleBar = nullptr;
    QSizeGrip *m_sizeGrip = nullptr;
    bool m_attached = true;
    bool m_placed = false;
    bool m_inTaskBar = false;
};

} // namespace zb::desktop
