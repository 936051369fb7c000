// The picture store's workers: whatever they are rendering when the store
// ends (as it does when the application object is destroyed) is waited
// for, so that no thread paints after the fonts and the window system are
// gone.
#include "desktop/picturestore.h"

#include <QDir>
#include <QTest>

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
#ifndef Q_OS_LINUX
        // Wine shows a program the /proc of Linux, but not its own threads.
        QSKIP("only Linux lists the threads of a process in /proc");
#endif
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
};

QTEST_MAIN(TestPictureStore)
#include "tst_picturestore.moc"
