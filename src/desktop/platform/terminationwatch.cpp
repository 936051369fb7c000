#include "terminationwatch.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <utility>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace zb::desktop {

#ifdef Q_OS_UNIX

namespace {

// A signal handler may do next to nothing: it writes one byte into a
// socket pair, and the event loop reads it like any other event.
int wakeUp[2] = { -1, -1 };
constexpr int watched[] = { SIGTERM, SIGINT };

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeUp[0], &byte, 1);
}

} // namespace

TerminationWatch::TerminationWatch()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, wakeUp) != 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(wakeUp[1], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [] {
        char byte;
        [[maybe_unused]] const ssize_t got = ::read(wakeUp[1], &byte, 1);
        // exit, not quit: quit would first ask every window to close, and
        // the game's windows leave that to their own handlers.
        QCoreApplication::exit(0);
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : watched)
        ::sigaction(number, &action, nullptr);
}

TerminationWatch::~TerminationWatch()
{
    if (!m_notifier)
        return;
    for (int number : watched)
        std::signal(number, SIG_DFL);
    m_notifier.reset();
    for (int &end : wakeUp)
        ::close(std::exchange(end, -1));
}

#else

TerminationWatch::TerminationWatch() = default;
TerminationWatch::~TerminationWatch() = default;

#endif

} // namespace zb::desktop
