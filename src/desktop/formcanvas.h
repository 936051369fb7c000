#pragma once

#include "ui/window.h"

#include <QHash>
#include <QWidget>

#include <functional>

namespace zb::desktop {

// Draws one window of the game from its element model: labels, pictures
// and panels are painted in stacking order, bottom first; buttons, gauges
// and text boxes are real widgets, since they own the keyboard focus and
// the platform's look. Mouse events go to the model's hit test.
class FormCanvas : public QWidget, public ui::WindowView {
    Q_OBJECT
public:
    // afterEvent runs after every event the canvas hands to the model.
    FormCanvas(ui::Window &window, std::function<void()> afterEvent, QWidget *parent = nullptr);
    ~FormCanvas() override;

    // The model window is gone; nothing is handed to it any more.
    void detach();

    // ui::WindowView
    void elementChanged(const ui::Element &element, const QRect &oldBox) override;
    QSize measureText(const ui::Label &label) const override;

    // How many paint events have run; the benchmarks read it.
    int paintCount() const { return m_paintCount; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    // What an element looked like when it was last painted.
    struct Look {
        bool visible = false;
        QRect box;
        QString text;
        ui::Rgb backColor = 0;
        bool operator==(const Look &) const = default;
    };
    static Look lookOf(const ui::Element &element);

    void prefetchPictures();
    void createWidgets();
    void syncWidget(const ui::Element &element);
    void flushChanges();
    void paintElement(QPainter &painter, const ui::Element &element);
    void paintLabel(QPainter &painter, const ui::Label &label, const QRect &box);
    void paintPicture(QPainter &painter, const QString &name, const QRect &box);
    void paintPanel(QPainter &painter, const ui::Panel &panel, const QRect &box);
    void handOver(const std::function<void(ui::Window &)> &event);

    ui::Window *m_window;
    std::function<void()> m_afterEvent;
    QHash<const ui::Element *, QWidget *> m_widgets;
    QHash<const ui::Element *, Look> m_painted;
    QHash<const ui::Element *, QRect> m_dirty; // element -> box before the change
    bool m_flushPending = false;
    int m_paintCount = 0;
};

} // namespace zb::desktop
