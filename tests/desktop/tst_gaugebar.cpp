// A level's bar: painted in tiles, it looks as the style's own bar does at
// every density, no painting of it wakes Qt's thread pool, and a step
// repaints only what it changes.
#include "desktop/canvas/gaugebar.h"
#include "pixels.h"

#include <QDir>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

using zb::desktop::GaugeBar;

namespace {

// The threads of this process, or -1 where the system does not list them.
int threadCount()
{
#ifdef Q_OS_LINUX
    const QDir tasks(QStringLiteral("/proc/self/task"));
    if (tasks.exists())
        return int(tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
#endif
    return -1;
}

// A bar on a coloured backdrop, placed where its edges fall between device
// pixels at fractional densities, the way the game's bars sit on the
// window.
struct Backdrop {
    QWidget widget;
    QProgressBar *bar;

    explicit Backdrop(std::unique_ptr<QProgressBar> made)
        : bar(made.release())
    {
        widget.resize(160, 40);
        widget.setAutoFillBackground(true);
        QPalette palette = widget.palette();
        palette.setColor(QPalette::Window, QColor(0x80, 0xa0, 0x50));
        widget.setPalette(palette);
        bar->setParent(&widget);
        bar->setTextVisible(false);
        bar->setRange(0, 137);
        bar->setGeometry(7, 5, 137, 23);
    }

    void show(int value)
    {
        if (auto *gauge = dynamic_cast<GaugeBar *>(bar))
            gauge->setPosition(value);
        else
            bar->setValue(value);
    }

    QImage shot(qreal ratio)
    {
        QImage image((QSizeF(widget.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::white);
        widget.render(&image);
        return image;
    }

    // The shot painted over again, only where the bar's part is.
    void paintOver(QImage &image, const QRect &part)
    {
        // Qt renders the region's top-left corner at the offset.
        const QRect onWidget = part.translated(bar->pos());
        widget.render(&image, onWidget.topLeft(), QRegion(onWidget));
    }
};

} // namespace

class TestGaugeBar : public QObject {
    Q_OBJECT

private slots:
    // First, while no other test has started the pool's threads: a fill of
    // a hundred spans or more starts them, and they stay for a while.
    void paintingStartsNoThreads()
    {
        if (threadCount() < 0)
            QSKIP("this system does not list a process's threads");
        const int before = threadCount();
        for (const qreal ratio : { 1.0, 1.25, 1.5, 2.0, 3.0, 4.0 }) {
            Backdrop gauge(std::make_unique<GaugeBar>());
            for (const int value : { 0, 1, 68, 136, 137 }) {
                gauge.show(value);
                gauge.shot(ratio);
            }
            QVERIFY2(threadCount() == before, qPrintable(QString("at ratio %1").arg(ratio)));
        }
        // The style's bar painted whole does start them: the count above
        // would have seen it.
        Backdrop plain(std::make_unique<QProgressBar>());
        plain.show(68);
        plain.shot(4.0);
        QVERIFY(threadCount() > before);
    }

    void looksAsTheStylesBarDoes_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<int>("value");
        for (const qreal ratio : { 1.0, 1.25, 1.5, 2.0, 3.0 })
            for (const int value : { 0, 1, 68, 136, 137 })
                QTest::addRow("ratio %g, value %d", ratio, value) << ratio << value;
    }

    void looksAsTheStylesBarDoes()
    {
        QFETCH(qreal, ratio);
        QFETCH(int, value);
        Backdrop gauge(std::make_unique<GaugeBar>());
        Backdrop plain(std::make_unique<QProgressBar>());
        gauge.show(value);
        plain.show(value);
        const QImage banded = gauge.shot(ratio);
        const QImage whole = plain.shot(ratio);
        QCOMPARE(banded.size(), whole.size());
        // An edge's part-covered pixel is laid on the backdrop once more
        // than when painted on the window: it may round apart by two.
        const QString difference = zb::testing::howTheyDiffer(banded, whole);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // A step repaints only the part around the ends of the fill, before
    // and after; painted over the old bar, that part gives the new one.
    void aStepRepaintsOnlyWhatItChanges_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        for (const qreal ratio : { 1.0, 1.5, 2.0 }) {
            for (const auto &[from, to] : { std::pair(68, 69), std::pair(69, 60), std::pair(0, 1),
                     std::pair(1, 0), std::pair(136, 137), std::pair(137, 130), std::pair(0, 137),
                     std::pair(137, 0) })
                QTest::addRow("ratio %g, %d to %d", ratio, from, to) << ratio << from << to;
        }
    }
    void aStepRepaintsOnlyWhatItChanges()
    {
        QFETCH(qreal, ratio);
        QFETCH(int, from);
        QFETCH(int, to);
        Backdrop gauge(std::make_unique<GaugeBar>());
        auto *bar = static_cast<GaugeBar *>(gauge.bar);
        gauge.show(from);
        QImage painted = gauge.shot(ratio);
        gauge.show(to);
        const QRect changed = bar->changedBetween(from, to);
        QVERIFY(changed.width() < (std::abs(to - from) < 10 ? bar->width() / 4 : bar->width() + 1));
        gauge.paintOver(painted, changed);
        const QString difference = zb::testing::howTheyDiffer(painted, gauge.shot(ratio));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
};

QTEST_MAIN(TestGaugeBar)
#include "tst_gaugebar.moc"
