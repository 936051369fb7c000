// A level's bar: painted in tiles, it looks as the style's own bar does at
// every density, and no painting of it wakes Qt's thread pool.
#include "desktop/gaugebar.h"
#include "pixels.h"

#include <QDir>
#include <QTest>

#include <algorithm>
#include <memory>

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

// Colour and coverage alike.
int distance(QRgb a, QRgb b)
{
    return std::max(zb::testing::channelDistance(a, b), std::abs(qAlpha(a) - qAlpha(b)));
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

    QImage shot(qreal ratio)
    {
        QImage image((QSizeF(widget.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::white);
        widget.render(&image);
        return image;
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
                gauge.bar->setValue(value);
                gauge.shot(ratio);
            }
            QVERIFY2(threadCount() == before, qPrintable(QString("at ratio %1").arg(ratio)));
        }
        // The style's bar painted whole does start them: the count above
        // would have seen it.
        Backdrop plain(std::make_unique<QProgressBar>());
        plain.bar->setValue(68);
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
        gauge.bar->setValue(value);
        plain.bar->setValue(value);
        const QImage banded = gauge.shot(ratio);
        const QImage whole = plain.shot(ratio);
        QCOMPARE(banded.size(), whole.size());
        // An edge's part-covered pixel is laid on the backdrop once more
        // than when painted on the window: it may round apart by two.
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x)
                if (distance(banded.pixel(x, y), whole.pixel(x, y)) > 2)
                    QFAIL(qPrintable(QString("differs at %1,%2: %3 for %4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(banded.pixel(x, y), 8, 16)
                                         .arg(whole.pixel(x, y), 8, 16)));
    }
};

QTEST_MAIN(TestGaugeBar)
#include "tst_gaugebar.moc"
