#pragma once

#include <memory>

class QSocketNotifier;

namespace zb::desktop {

// While it lives, a request to terminate the process (SIGTERM, or SIGINT
// from a terminal) ends the event loop instead of killing the process, so
// that the program leaves the ordinary way: windows, pictures still being
// rendered and the lock on the save folder are put away before the
// application object goes. Nothing is saved, as when the last window is
// closed. Where there are no such signals it does nothing.
class TerminationWatch {
public:
    TerminationWatch();
    ~TerminationWatch();
    TerminationWatch(const TerminationWatch &) = delete;
    TerminationWatch &operator=(const TerminationWatch &) = delete;

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace zb::desktop
