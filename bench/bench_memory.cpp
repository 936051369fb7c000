// Memory of the game as the pet lives, beside the bare Qt window at the same
// scale: RSS and PSS at start and 6.5 s after each stage (when the
// pictures it showed have rested long enough to go), at scale 1 and 2.
//
//   start      the main window painted, a second later
//   trinken    a click on the bottle, played to its end
//   rauchen    a click on the cigarette, played to its end
//   kotzen     a click on the vomit icon, played to its end
//   schlafen   five minutes awake (the sleep counter at 299), then the
//              whole sleep
//   tot        the death screen
//
// The clicks go to the main window as the canvas hands them over; the
// simulation ticks that play an action come every 100 ms instead of every
// second, with the paints between them, so the game renders and shows
// every picture as it does for the player. The bare window (bench_bare, a
// Qt Widgets window of the game's client size with one QLabel that a 1 s
// QTimer sets) runs beside the game the whole time, and is measured at the
// same moments. It refuses a display without a window manager;
// bench/xsession.sh makes a private one:
//
//   bench/xsession.sh build/bench/bench_memory
//   bench_memory --child   (internal) the game that plays
#include "benchsupport.h"
#include "sim/actions.h"
#include "sim/death.h"

#include <cstdio>

using namespace zb;

namespace {

struct Stage {
    const char *name;
    std::function<void(ui::Form1 &)> begin;
    std::function<bool(const ui::Form1 &)> over;
};

bool noAction(const ui::Form1 &form)
{
    return form.lblAktion.text().isEmpty();
}

std::vector<Stage> stages()
{
    const auto click = [](ui::Picture ui::Form1::*icon) {
        return [icon](ui::Form1 &form) { form.click(ui::absoluteBox(form.*icon).center()); };
    };
    return {
        { "trinken", click(&ui::Form1::imgFlasche), noAction },
        { "rauchen", click(&ui::Form1::imgZigarette), noAction },
        { "kotzen", click(&ui::Form1::imgKotzen), noAction },
        { "schlafen", [](ui::Form1 &form) { form.Label7.setText(QStringLiteral("299")); },
            [](const ui::Form1 &form) { return form.Label7.text() == QLatin1String("0"); } },
        { "tot", [](ui::Form1 &form) { sim::die(form); }, [](const ui::Form1 &) { return true; } },
    };
}

// Plays the stages one after the other and reports the memory after each.
class Player : public QObject {
public:
    explicit Player(ui::Form1 &form)
        : m_form(form)
        , m_stages(stages())
    {
        m_ticks.setInterval(100);
        connect(&m_ticks, &QTimer::timeout, this, [this] { step(); });
    }

    void start()
    {
        QTimer::singleShot(1000, this, [this] {
            report("start");
            next();
        });
    }

private:
    static void report(const char *stage)
    {
        const bench::Memory memory = bench::memoryOf();
        std::printf("%s %ld %ld\n", stage, memory.rssKiB, memory.pssKiB);
        std::fflush(stdout);
    }

    void next()
    {
        if (m_at == m_stages.size()) {
            std::printf("done\n");
            std::fflush(stdout);
            QCoreApplication::exit(0);
            return;
        }
        m_stages[m_at].begin(m_form);
        m_ticks.start();
    }

    void step()
    {
        const Stage &stage = m_stages[m_at];
        if (!stage.over(m_form)) {
            m_form.Timer3.tick();
            return;
        }
        m_ticks.stop();
        // The last picture's paint, and whatever the store lets go after
        // it: the pictures out of view go after five seconds of rest.
        QTimer::singleShot(6500, this, [this, name = stage.name] {
            report(name);
            ++m_at;
            next();
        });
    }

    ui::Form1 &m_form;
    std::vector<Stage> m_stages;
    size_t m_at = 0;
    QTimer m_ticks;
};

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
    desktop::FormCanvas *canvas = bench::mainCanvas();
    if (!canvas)
        return 1;
    Player player(*running.game().mainWindow());
    bench::FirstPaint watcher([&player] { player.start(); });
    canvas->installEventFilter(&watcher);
    return QApplication::exec();
}

// Reads the lines a child writes, one at a time.
bool readLine(QProcess &process, QByteArray &line)
{
    while (!process.canReadLine())
        if (!process.waitForReadyRead(60000))
            return false;
    line = process.readLine().trimmed();
    return true;
}

void startAt(QProcess &process, const QString &program, const QStringList &arguments, int scale)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
}

bool measure(int scale)
{
    QProcess bare, game;
    startAt(bare, bench::bareWindowProgram(), { QStringLiteral("--report") }, scale);
    QByteArray line;
    if (!readLine(bare, line) || !line.startsWith("painted")) {
        std::fprintf(stderr, "bench_memory: the bare window did not paint\n");
        return false;
    }
    startAt(game, QCoreApplication::applicationFilePath(), { QStringLiteral("--child") }, scale);
    const QString barePid = QString::number(bare.processId());
    std::printf(
        "scale %d        game RSS    PSS   bare RSS    PSS   RSS over bare (goal <= +4)\n", scale);
    bool complete = false;
    while (readLine(game, line)) {
        if (line == "done") {
            complete = true;
            break;
        }
        const QList<QByteArray> fields = line.split(' ');
        const bench::Memory own { fields.value(1).toLong(), fields.value(2).toLong() };
        const bench::Memory beside = bench::memoryOf(barePid);
        std::printf("  %-10s %9.1f %6.1f %10.1f %6.1f   %+.1f MiB\n", fields.value(0).constData(),
            own.rssMiB(), own.pssMiB(), beside.rssMiB(), beside.pssMiB(),
            own.rssMiB() - beside.rssMiB());
        std::fflush(stdout);
    }
    game.waitForFinished(10000);
    bare.terminate();
    bare.waitForFinished(10000);
    if (!complete)
        std::fprintf(stderr, "bench_memory: the game ended before it had played every stage\n");
    return complete;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc >= 2 && QByteArray(argv[1]) == "--child")
        return child(argc, argv);

    QCoreApplication app(argc, argv);
    const std::optional<QString> manager = bench::windowManager();
    if (!manager) {
        std::fprintf(stderr,
            "bench_memory: no window manager runs on this display; run it as\n"
            "  bench/xsession.sh %s\n",
            argv[0]);
        return 1;
    }
    const bench::SavedPet pet;
    std::printf("memory in MiB after each stage, the game beside the bare window; display %s, "
                "window manager %s\n",
        qgetenv("DISPLAY").constData(), qPrintable(*manager));
    bool complete = true;
    for (int scale : { 1, 2 })
        complete = measure(scale) && complete;
    return complete ? 0 : 1;
}
