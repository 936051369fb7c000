// The picture store: whatever its workers are rendering when the store
// ends (as it does when the application object is destroyed) is waited
// for, so that no thread paints after the fonts and the window system are
// gone; a rendering stays while a window holds it and goes once nobody has
// asked for it for a while.
#include "picturestore.h"

#include <QDir>
#include <QTest>

#include <chrono>

using namespace zb;

namespace {

// The store's workers that run in this process, as the system lists them.
int workersRunning()
{
    int running = 0;
    const QDir tasks("/proc/self/task");
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(tasks.filePath(task + "/comm"));
        if (name.open(QIODevice::ReadOnly)
            && name.readAll().trimmed() == desktop::PictureStore::workerName)
            ++running;
    }
    return running;
}

} // namespace

class TestPictureStore : public QObject {
    Q_OBJECT
private slots:
    void noWorkerOutlivesTheStore()
    {
        if (!QDir("/proc/self/task").exists())
            QSKIP("the system does not list the threads of a process");
        // Large renderings keep a worker busy for a while.
        std::vector<desktop::PictureStore::Request> requests;
        for (int size = 400; size < 480; size += 2)
            requests.push_back({ "background", QRect(0, 0, size, size) });
        desktop::PictureStore::instance().prefetch(requests, 4.0);
        QTRY_COMPARE(workersRunning(), 1);
        desktop::PictureStore::release();
        QCOMPARE(workersRunning(), 0);

        // The next use makes a new store.
        const QPixmap picture = desktop::PictureStore::instance().picture(
            "imgFlasche", desktop::Placement::of(QRect(0, 0, 56, 51), 1.0));
        QCOMPARE(picture.size(), QSize(56, 51));
    }

    // A rendering is the same pixmap (the same cache key) for as long as
    // the store keeps it, and a new one once it has been let go.
    void aRenderingGoesOnlyWhenNobodyHoldsItAndItHasRested_data()
    {
        QTest::addColumn<bool>("held");
        QTest::addColumn<int>("restedMs");
        QTest::addColumn<bool>("kept");
        QTest::newRow("held by a window") << true << 0 << true;
        QTest::newRow("held by nobody, rested") << false << 0 << false;
        QTest::newRow("held by nobody, asked for just now") << false << 3600000 << true;
    }
    void aRenderingGoesOnlyWhenNobodyHoldsItAndItHasRested()
    {
        QFETCH(bool, held);
        QFETCH(int, restedMs);
        QFETCH(bool, kept);
        auto &store = desktop::PictureStore::instance();
        const auto placement = desktop::Placement::of(QRect(60, 40, 85, 99), 2.0);
        QPixmap holder = store.picture("imgSaufen", placement);
        const qint64 rendering = holder.cacheKey();
        if (!held)
            holder = QPixmap();
        store.letGo(std::chrono::milliseconds(restedMs));
        QCOMPARE(store.picture("imgSaufen", placement).cacheKey() == rendering, kept);
        holder = QPixmap();
        store.letGo(std::chrono::milliseconds(0));
    }
};

QTEST_MAIN(TestPictureStore)
#include "tst_picturestore.moc"
