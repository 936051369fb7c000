// Start-up to the first painted frame, and resident memory, of the game
// against a minimal Qt 6 window with the same four timers.
//
//   bench_startup [runs]           runs both in child processes, prints figures
//   bench_startup --child game     (internal) one start of the game
//   bench_startup --child minimal  (internal) one start of the minimal window
//
// Run it on the platform to measure, e.g. under Xvfb with DISPLAY set.
#include "desktop/formcanvas.h"
#include "desktop/geometry.h"
#include "desktop/shell.h"
#include "life/game.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Reports once the watched widget has painted, then ends the process.
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, [] {
                std::printf("painted %ld\n", residentKiB());
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_seen = false;
};

class MinimalWindow : public QWidget {
public:
    MinimalWindow()
    {
        setFixedSize(505, 476);
        for (int interval : { 10, 1000, 1500, 1000 }) {
            auto *timer = new QTimer(this);
            connect(timer, &QTimer::timeout, this, [] {});
            timer->start(interval);
        }
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Qt::lightGray); }
};

int child(int argc, char *argv[], const QString &which)
{
    QApplication app(argc, argv);
    FirstPaint watcher;
    if (which == QLatin1String("minimal")) {
        MinimalWindow window;
        window.installEventFilter(&watcher);
        window.show();
        return QApplication::exec();
    }
    QApplication::setQuitOnLastWindowClosed(false);
    zb::desktop::installFontSubstitutions();
    zb::desktop::Shell shell;
    zb::life::Game game(shell.windows());
    game.start();
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *canvas = widget->findChild<zb::desktop::FormCanvas *>())
            canvas->installEventFilter(&watcher);
    return QApplication::exec();
}

struct Figures {
    double ms;
    long kib;
};

Figures measure(const QString &which)
{
    QProcess process;
    QElapsedTimer clock;
    clock.start();
    process.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--child"), which });
    process.waitForFinished(30000);
    const double ms = clock.nsecsElapsed() / 1e6;
    const QByteArray out = process.readAllStandardOutput();
    const int at = out.indexOf("painted ");
    const long kib = at < 0 ? -1 : out.mid(at + 8).trimmed().toLong();
    return { ms, kib };
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc >= 3 && QByteArray(argv[1]) == "--child")
        return child(argc, argv, QString::fromLocal8Bit(argv[2]));

    QCoreApplication app(argc, argv);
    const int runs = argc >= 2 ? std::max(1, atoi(argv[1])) : 7;
    // A saved pet, so that the game opens its main window straight away.
    QTemporaryDir data;
    QDir(data.path()).mkpath(QStringLiteral("zechbold"));
    for (const auto &[file, bytes] :
        { std::pair { "stat.sav", QByteArray("\"00\"\r\n\"5\"\r\n\"42\"\r\n2.25\r\n50\r\n55\r\n") },
            std::pair { "drobelk.sav", QByteArray("\"Rex\"\r\n") } }) {
        QFile out(data.path() + QStringLiteral("/zechbold/") + QLatin1String(file));
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
    }
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());

    std::vector<double> gameMs, minimalMs;
    long gameKiB = 0, minimalKiB = 0;
    for (int run = 0; run < runs; ++run) {
        const Figures game = measure(QStringLiteral("game"));
        const Figures minimal = measure(QStringLiteral("minimal"));
        gameMs.push_back(game.ms);
        minimalMs.push_back(minimal.ms);
        gameKiB = std::max(gameKiB, game.kib);
        minimalKiB = std::max(minimalKiB, minimal.kib);
    }
    const double g = median(gameMs), m = median(minimalMs);
    std::printf("platform: %s, %d runs each (medians)\n",
        qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("default"))
            .toLocal8Bit()
            .constData(),
        runs);
    std::printf("start-up to first paint: game %.1f ms, minimal Qt window %.1f ms, ratio %.2f "
                "(goal <= 1.5)\n",
        g, m, g / m);
    std::printf("resident memory at first paint: game %.1f MB, minimal %.1f MB (goal <= 40 MB)\n",
        gameKiB / 1024.0, minimalKiB / 1024.0);
    return 0;
}
