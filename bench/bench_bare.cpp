// The floor the game is measured against: a bare Qt 6 Widgets window of the
// game's client size (505 x 476) holding one small label, which a 1 s timer
// sets to the time it has run, as the game's clock does. Nothing else: no
// menu bar, no pictures, no other timer. It links Qt Widgets only.
//
//   bench_bare            runs until it is ended
//   bench_bare --report   the same, and prints "painted <monotonic ns> <RSS KiB>
//                         <CPU ms>" once its first paint has reached the screen
//   bench_bare --once     prints that line and ends
#include <QApplication>
#include <QLabel>
#include <QTime>
#include <QTimer>

#include <cstdio>
#include <ctime>

#include <sys/resource.h>

namespace {

long residentKiB()
{
    long pages = 0, resident = 0;
    if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = -1;
        std::fclose(statm);
    }
    return resident * 4;
}

// CPU time of all threads so far.
double cpuMs()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

long long monotonicNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// Reports the first paint once it has been flushed to the window, that is
// when the event loop runs again after it.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(bool quit)
        : m_quit(quit)
    { }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, [quit = m_quit] {
                const long long ns = monotonicNs();
                std::printf("painted %lld %ld %.1f\n", ns, residentKiB(), cpuMs());
                std::fflush(stdout);
                if (quit)
                    QCoreApplication::exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_quit;
    bool m_seen = false;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    QWidget window;
    window.setWindowTitle(QStringLiteral("bench_bare"));
    window.setFixedSize(505, 476);
    auto *label = new QLabel(QStringLiteral("00:00:00"), &window);
    label->setGeometry(400, 10, 80, 16);
    QTime age(0, 0);
    QTimer clock;
    QObject::connect(&clock, &QTimer::timeout, label, [&age, label] {
        age = age.addSecs(1);
        label->setText(age.toString(QStringLiteral("hh:mm:ss")));
    });
    clock.start(1000);
    FirstPaint watcher(arguments.contains(QStringLiteral("--once")));
    if (arguments.contains(QStringLiteral("--report"))
        || arguments.contains(QStringLiteral("--once")))
        window.installEventFilter(&watcher);
    window.show();
    return QApplication::exec();
}
