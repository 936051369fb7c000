#include "gameprocess.h"

#include "desktop/canvas/gamestyle.h"
#include "desktop/canvas/geometry.h"
#include "life/savedisk.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace zb::desktop {

void tuneAllocatorForRenderings()
{
#ifdef __GLIBC__
    // The pictures' renderings are large and come and go. A fixed threshold
    // keeps each one in memory of its own that returns to the system when
    // it is let go; by default the allocator raises the threshold after the
    // first large block is freed and then carves the next ones from a heap
    // that rarely shrinks.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    // The picture store's worker would otherwise get an allocator arena of
    // its own, which outlives it with the renderings it made and the free
    // space around them: a megabyte at twice the density. The worker renders
    // a few pictures now and then, and contends for nothing.
    mallopt(M_ARENA_MAX, 1);
#endif
}

namespace {

// The application's names, fonts and style, before the save folder is
// looked at.
life::SaveFiles prepareApplication()
{
    QApplication::setApplicationName(QStringLiteral("Zechbold"));
    QApplication::setApplicationVersion(QStringLiteral("1.01"));
    QApplication::setDesktopFileName(QStringLiteral("de.brezelwerk.Zechbold"));
    // The game's own windows decide when it ends: a hidden main window
    // waiting for a birth still counts.
    QApplication::setQuitOnLastWindowClosed(false);
    installFontSubstitutions();
    installGameStyle();
    life::SaveFiles saves(life::SaveFiles::defaultDirectory());
    // A pet an older version kept in the root of the drive lives on here,
    // copied only while the save folder does not exist yet.
    saves.takeOverOldSaves();
    return saves;
}

// The renderings made when the game was built: beside the program where it
// was built, and in the game's data folder where it is installed (the
// program in /usr/games, its data in /usr/share/games/zechbold). Empty when
// there are none.
QString renderingsMadeAtBuild()
{
    const QDir program(QCoreApplication::applicationDirPath());
    for (const char *place : { "renderings", "../share/games/zechbold/renderings" }) {
        const QString folder = program.absoluteFilePath(QLatin1String(place));
        if (QFileInfo(folder).isDir())
            return QDir::cleanPath(folder);
    }
    return {};
}

} // namespace

GameProcess::GameProcess()
    : m_saves(prepareApplication())
    , m_instance(m_saves.privateDirectory())
{ }

GameProcess::~GameProcess() = default;

bool GameProcess::start()
{
    // One game per save folder: a second start shows the running one.
    switch (m_instance.claim()) {
    case SingleInstance::Claim::Taken:
    case SingleInstance::Claim::Unguarded:
        break;
    case SingleInstance::Claim::RunningCopyShown:
        return false;
    case SingleInstance::Claim::RunningCopySilent:
        Shell::tellRunningCopyIsSilent();
        return false;
    }
    m_termination = std::make_unique<TerminationWatch>();
    m_shell = std::make_unique<Shell>();
    m_shell->pictures().readMadeAtBuild(renderingsMadeAtBuild());
    m_shell->pictures().keepOnDisk(
        life::savedisk::privateFolder(life::savedisk::renderingsDirectory()));
    QObject::connect(&m_instance, &SingleInstance::showRequested, [this] {
        if (m_shell)
            m_shell->bringToFront();
    });
    m_game = std::make_unique<life::Game>(m_shell->windows(), std::move(m_saves));
    m_game->start();
    return true;
}

} // namespace zb::desktop
