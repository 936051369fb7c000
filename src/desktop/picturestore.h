#pragma once

#include <QHash>
#include <QPixmap>
#include <QString>

#include <future>
#include <thread>
#include <vector>

namespace zb::desktop {

// Renders the artwork. Every picture is an SVG in the resources under
// ":/art/<name>.svg", rendered at the device pixel ratio of the widget
// that shows it and kept for the next paint. A picture that is missing is
// drawn as a plainly marked placeholder of the same size.
class PictureStore {
public:
    static PictureStore &instance();
    ~PictureStore();

    // The picture at its logical size in pixels, for a device pixel ratio.
    QPixmap picture(const QString &name, QSize logicalSize, qreal devicePixelRatio);
    // The same, as an image, for checks and for the review renderings.
    QImage render(const QString &name, QSize logicalSize, qreal devicePixelRatio) const;
    static bool exists(const QString &name);

    struct Request {
        QString name;
        QSize logicalSize;
    };
    // Starts rendering pictures on a worker thread, so that a window that
    // is about to be shown finds them ready at its first paint.
    void prefetch(const std::vector<Request> &requests, qreal devicePixelRatio);

private:
    static QString keyOf(const QString &name, QSize logicalSize, qreal devicePixelRatio);

    QHash<QString, QPixmap> m_cache;
    QHash<QString, std::shared_future<QImage>> m_rendering;
    std::vector<std::thread> m_workers;
};

} // namespace zb::desktop
