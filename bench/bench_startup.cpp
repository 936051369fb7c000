// Exec to first paint, and the CPU time and resident memory by then, of
// the game beside the bare Qt window, at the scales 1, 1.5 and 2, with a
// window manager.
//
//   game   this binary started as the game: main()'s set-up (window system,
//          one copy per save folder, termination watch, fonts), a saved pet,
//          the main window shown; the time runs until the canvas's first
//          paint has been flushed to its window
//   bare   bench_bare: a Qt Widgets window of the game's client size with
//          one QLabel that a 1 s QTimer sets, linked with Qt Widgets only;
//          the time runs until its first paint has been flushed
//
// Each run starts the game twice and the bare window once, in turns: the
// game's first start with its cache folder emptied (it renders every
// picture and keeps it on disk), its later start (it reads them), and the
// bare window; the medians are compared. It measures on the display it is
// given and refuses one without a window manager; bench/xsession.sh makes a
// private one:
//
//   bench/xsession.sh build/bench/bench_startup [runs]
//   bench_startup --child   (internal) one start of the game
#include "benchsupport.h"

#include <cstdio>

using namespace zb;

namespace {

int child(int argc, char *argv[])
{
    desktop::tuneAllocatorForRenderings();
    if (!desktop::prepareWindowSystem())
        return 1;
    QApplication app(argc, argv);
    desktop::keepFixedWindowsFixed(app);
    desktop::GameProcess running;
    if (!running.start())
        return 1;
    bench::FirstPaint watcher([] {
        const long long ns = bench::monotonicNs();
        std::printf("painted %lld %ld %.1f\n", ns, bench::memoryOf().rssKiB, bench::cpuMs());
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    desktop::FormCanvas *canvas = bench::mainCanvas();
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

Figures measure(const QString &program, const QStringList &arguments, double scale)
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
    for (double scale : { 1.0, 1.5, 2.0 }) {
        std::vector<double> firstMs, firstCpu, gameMs, bareMs, gameKiB, bareKiB, gameCpu, bareCpu;
        const auto first = [&] {
            pet.forgetRenderings();
            const Figures figures = measure(self, { QStringLiteral("--child") }, scale);
            firstMs.push_back(figures.ms);
            firstCpu.push_back(figures.cpuMs);
        };
        const auto later = [&] {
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
        for (int run = 0; run < runs; ++run) {
            // The later start follows a first start; the bare window goes
            // first in every other run.
            if (run % 2 == 0) {
                first();
                later();
                bare();
            } else {
                bare();
                first();
                later();
            }
        }
        const double f = bench::median(firstMs), g = bench::median(gameMs);
        const double b = bench::median(bareMs);
        const double gm = bench::median(gameKiB) / 1024, bm = bench::median(bareKiB) / 1024;
        const double fc = bench::median(firstCpu), gc = bench::median(gameCpu);
        const double bc = bench::median(bareCpu);
        std::printf("scale %.1f: first start %.1f ms, ratio %.2f (goal <= 1.3); later start "
                    "%.1f ms, ratio %.2f (goal <= 1.3); bare %.1f ms\n"
                    "  CPU time until then (all threads): first %.1f ms, later %.1f ms, bare "
                    "%.1f ms, ratios %.2f and %.2f\n"
                    "  RSS at first paint of a later start: game %.1f MiB, bare %.1f MiB, "
                    "%+.1f MiB (goal <= +4)\n",
            scale, f, f / b, g, g / b, b, fc, gc, bc, fc / bc, gc / bc, gm, bm, gm - bm);
        std::fflush(stdout);
    }
    return 0;
}
