// Exec to first paint, and the CPU time and resident memory by then, of
// the game beside the bare Qt window, at scale 1 and 2, with a window
// manager.
//
//   game   this binary started as the game: main()'s set-up (window system,
//          one copy per save folder, termination watch, fonts), a saved pet,
//          the main window shown; the time runs until the canvas's first
//          paint has been flushed to its window
//   bare   bench_bare: a Qt Widgets window of the game's client size with
//          one QLabel that a 1 s QTimer sets, linked with Qt Widgets only;
//          the time runs until its first paint has been flushed
//
// Both are started alternately, the game first in odd runs, and the medians
// are compared. The game keeps its renderings on disk (in a cache folder of
// the benchmark's own), so those runs are the player's later starts; the
// first start, which renders them, is measured once per scale before them
// and printed on a line of its own. It measures on the display it is given and refuses one
// without a window manager; bench/xsession.sh makes a private one:
//
//   bench/xsession.sh build/bench/bench_startup [runs]
//   bench_startup --child   (internal) one start of the game
#include "benchsupport.h"

#include <cstdio>

using namespace zb;

namespace {

int child(int argc, char *argv[])
{
    if (!desktop::prepareWindowSystem())
        return 1;
    QApplication app(argc, argv);
    desktop::keepFixedWindowsFixed(app);
    bench::RunningGame running;
    bench::FirstPaint watcher([] {
        const long long ns = bench::monotonicNs();
        std::printf("painted %lld %ld %.1f\n", ns, bench::memoryOf().rssKiB, bench::cpuMs());
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    desktop::FormCanvas *canvas = running.canvas();
    if (!canvas)
        return 1;
    canvas->installEventFilter(&watcher);
    return QApplication::exec();
}

struct Figures {
    double ms = -1;
    long kib = -1;
    double cpuMs = -1;
};

Figures measure(const QString &program, const QStringList &arguments, int scale)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const long long start = bench::monotonicNs();
    process.start(program, arguments);
    Figures figures;
    while (process.waitForReadyRead(30000)) {
        const QByteArray out = process.readAllStandardOutput();
        const int at = out.indexOf("painted ");
        if (at < 0)
            continue;
        const QList<QByteArray> fields = out.mid(at).trimmed().split(' ');
        figures.ms = (fields.value(1).toLongLong() - start) / 1e6;
        figures.kib = fields.value(2).toLong();
        figures.cpuMs = fields.value(3).toDouble();
        break;
    }
    if (!process.waitForFinished(10000))
        process.kill();
    return figures;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc >= 2 && QByteArray(argv[1]) == "--child")
        return child(argc, argv);

    QCoreApplication app(argc, argv);
    const int runs = argc >= 2 ? std::max(1, atoi(argv[1])) : 9;
    const std::optional<QString> manager = bench::windowManager();
    if (!manager) {
        std::fprintf(stderr,
            "bench_startup: no window manager runs on this display; run it as\n"
            "  bench/xsession.sh %s\n",
            argv[0]);
        return 1;
    }
    const bench::SavedPet pet;
    const QString self = QCoreApplication::applicationFilePath();
    std::printf("exec to first paint, median of %d runs each, alternating; display %s, "
                "window manager %s\n",
        runs, qgetenv("DISPLAY").constData(), qPrintable(*manager));
    std::printf("  game: main()'s set-up, a saved pet, the main window (this binary)\n"
                "  bare: bench_bare, 505 x 476 with one QLabel set by a 1 s QTimer (Qt Widgets "
                "only)\n");
    for (int scale : { 1, 2 }) {
        // The first start renders the pictures; the later ones read them.
        pet.forgetRenderings();
        const Figures first = measure(self, { QStringLiteral("--child") }, scale);
        std::vector<double> gameMs, bareMs, gameKiB, bareKiB, gameCpu, bareCpu;
        for (int run = 0; run < runs; ++run) {
            const auto game = [&] {
                const Figures figures = measure(self, { QStringLiteral("--child") }, scale);
                gameMs.push_back(figures.ms);
                gameKiB.push_back(figures.kib);
                gameCpu.push_back(figures.cpuMs);
            };
            const auto bare = [&] {
                const Figures figures
                    = measure(bench::bareWindowProgram(), { QStringLiteral("--once") }, scale);
                bareMs.push_back(figures.ms);
                bareKiB.push_back(figures.kib);
                bareCpu.push_back(figures.cpuMs);
            };
            if (run % 2 == 0) {
                game();
                bare();
            } else {
                bare();
                game();
            }
        }
        const double g = bench::median(gameMs), b = bench::median(bareMs);
        const double gm = bench::median(gameKiB) / 1024, bm = bench::median(bareKiB) / 1024;
        const double gc = bench::median(gameCpu), bc = bench::median(bareCpu);
        std::printf("scale %d: first start of the game (nothing kept on disk yet) %.1f ms, "
                    "ratio %.2f; CPU %.1f ms\n",
            scale, first.ms, first.ms / b, first.cpuMs);
        std::printf("scale %d: game %.1f ms, bare %.1f ms, ratio %.2f (goal <= 1.3)\n"
                    "  CPU time until then (all threads): game %.1f ms, bare %.1f ms, ratio %.2f\n"
                    "  RSS at first paint: game %.1f MiB, bare %.1f MiB, %+.1f MiB (goal <= +4)\n",
            scale, g, b, g / b, gc, bc, gc / bc, gm, bm, gm - bm);
        std::fflush(stdout);
    }
    return 0;
}
