#pragma once

// What the benchmarks that start the game share: a saved pet to continue,
// the main window's canvas, the first paint as the player sees it, and the
// memory figures of a process. The game itself they start as main() does,
// through desktop::GameProcess.
#include "desktop/app/gameprocess.h"
#include "desktop/canvas/formcanvas.h"
#include "desktop/platform/platform.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <ctime>

#include <functional>
#include <memory>
#include <optional>
#include <sys/resource.h>
#include <vector>

namespace zb::bench {

inline long long monotonicNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// CPU time of all threads of this process so far.
inline double cpuMs()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Resident and proportional set size of a process, from the kernel's
// summary of its mappings.
struct Memory {
    long rssKiB = -1;
    long pssKiB = -1;
    double rssMiB() const { return rssKiB / 1024.0; }
    double pssMiB() const { return pssKiB / 1024.0; }
};

inline Memory memoryOf(const QString &pid = QStringLiteral("self"))
{
    Memory memory;
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!rollup.open(QIODevice::ReadOnly))
        return memory;
    for (const QByteArray &line : rollup.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2)
            continue;
        if (fields[0] == "Rss:")
            memory.rssKiB = fields[1].toLong();
        else if (fields[0] == "Pss:")
            memory.pssKiB = fields[1].toLong();
    }
    return memory;
}

// Calls back once the watched widget's first paint has been flushed to the
// window, that is when the event loop runs again after it.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(std::function<void()> painted)
        : m_painted(std::move(painted))
    { }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, this, [this] { m_painted(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_painted;
    bool m_seen = false;
};

// The main window's canvas once the game is on screen.
inline desktop::FormCanvas *mainCanvas()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *found = widget->findChild<desktop::FormCanvas *>())
            return found;
    return nullptr;
}

// A saved pet in a folder of its own, so that the game opens its main
// window straight away and touches nobody's saves. The children inherit it
// through XDG_DATA_HOME.
class SavedPet {
public:
    SavedPet()
    {
        QDir(m_data.path()).mkpath(QStringLiteral("zechbold"));
        write("stat.sav", "\"00\"\r\n\"5\"\r\n\"42\"\r\n2.25\r\n50\r\n55\r\n");
        write("drobelk.sav", "\"Rex\"\r\n");
        // The game's lock lies there too.
        qputenv("XDG_DATA_HOME", m_data.path().toLocal8Bit());
        // The renderings the game keeps on disk, apart from the player's.
        qputenv("XDG_CACHE_HOME", cacheDirectory().toLocal8Bit());
    }

    QString cacheDirectory() const { return m_data.path() + QStringLiteral("/cache"); }
    // Empties the cache, as before the game's first start.
    void forgetRenderings() const { QDir(cacheDirectory()).removeRecursively(); }

private:
    void write(const char *file, const QByteArray &bytes)
    {
        QFile out(m_data.path() + QStringLiteral("/zechbold/") + QLatin1String(file));
        if (out.open(QIODevice::WriteOnly))
            out.write(bytes);
    }
    QTemporaryDir m_data;
};

// The window manager on the display, by the name it gives itself, or
// nothing when none runs: a window mapped without one costs less than the
// player's, so the benchmarks refuse to measure without.
inline std::optional<QString> windowManager()
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
        { QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK") });
    if (!xprop.waitForFinished(5000))
        return std::nullopt;
    const QByteArray check = xprop.readAllStandardOutput().trimmed();
    if (!check.contains("window id"))
        return std::nullopt;
    const QString id = QString::fromLatin1(check.split(' ').last());
    xprop.start(
        QStringLiteral("xprop"), { QStringLiteral("-id"), id, QStringLiteral("_NET_WM_NAME") });
    xprop.waitForFinished(5000);
    const QByteArray name = xprop.readAllStandardOutput();
    const int open = name.indexOf('"');
    return open < 0 ? QStringLiteral("unnamed")
                    : QString::fromUtf8(name.mid(open + 1, name.lastIndexOf('"') - open - 1));
}

// The bare window lies beside the benchmark.
inline QString bareWindowProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/bench_bare");
}

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace zb::bench
