#include "localchannel.h"

#include <QFile>
#include <QObject>
#include <QSocketNotifier>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// Spoken to directly rather than through Qt Network, which would load a
// megabyte and a half of libraries (Kerberos and proxy support among them)
// into every game for five bytes a start.

namespace zb::desktop {

namespace {

// The address of a socket in the file system; false when the path is too
// long for one.
bool addressOf(const QString &path, sockaddr_un &address)
{
    const QByteArray bytes = QFile::encodeName(path);
    address = {};
    address.sun_family = AF_UNIX;
    if (bytes.isEmpty() || bytes.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, bytes.constData(), size_t(bytes.size()));
    return true;
}

int streamSocket()
{
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
}

// One later start: it sends one line, is answered and is let go.
class Connection : public QObject {
public:
    Connection(int fd, std::function<void()> &onShowRequest)
        : m_fd(fd)
        , m_onShowRequest(onShowRequest)
        , m_notifier(fd, QSocketNotifier::Read)
    {
        connect(&m_notifier, &QSocketNotifier::activated, this, [this] { read(); });
    }
    ~Connection() override { ::close(m_fd); }

private:
    void read()
    {
        char buffer[64];
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        if (got <= 0)
            return finish();
        m_received.append(buffer, got);
        const qsizetype end = m_received.indexOf('\n');
        if (end < 0) {
            // Whatever this is, it is no later start of the game.
            if (m_received.size() > showRequest.size())
                finish();
            return;
        }
        if (QByteArrayView(m_received).first(end + 1) == showRequest) {
            if (m_onShowRequest)
                m_onShowRequest();
            [[maybe_unused]] const ssize_t sent
                = ::send(m_fd, shownAnswer.data(), size_t(shownAnswer.size()), MSG_NOSIGNAL);
        }
        finish();
    }

    // Called from the notifier's own signal: it goes once that returns.
    void finish()
    {
        m_notifier.setEnabled(false);
        deleteLater();
    }

    int m_fd;
    std::function<void()> &m_onShowRequest;
    QSocketNotifier m_notifier;
    QByteArray m_received;
};

} // namespace

struct LocalListener::Private {
    std::function<void()> onShowRequest;
    int fd = -1;
    QString path;
    std::unique_ptr<QSocketNotifier> notifier;
    QObject connections;

    void accept()
    {
        for (;;) {
            const int connection = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (connection < 0)
                return;
            (new Connection(connection, onShowRequest))->setParent(&connections);
        }
    }
};

LocalListener::LocalListener(std::function<void()> onShowRequest)
    : d(std::make_unique<Private>())
{
    d->onShowRequest = std::move(onShowRequest);
}

LocalListener::~LocalListener()
{
    d->notifier.reset();
    if (d->fd < 0)
        return;
    ::close(d->fd);
    ::unlink(QFile::encodeName(d->path).constData());
}

bool LocalListener::listen(const QString &name, QString &error)
{
    sockaddr_un address;
    if (!addressOf(name, address)) {
        error = QStringLiteral("der Name ist zu lang");
        return false;
    }
    ::unlink(address.sun_path);
    const int fd = streamSocket();
    // Only this user may connect: the socket allows its owner alone before
    // anyone can reach it.
    const bool listening = fd >= 0
        && ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0
        && ::chmod(address.sun_path, S_IRUSR | S_IWUSR) == 0 && ::listen(fd, 8) == 0;
    if (!listening) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    d->fd = fd;
    d->path = name;
    d->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(d->notifier.get(), &QSocketNotifier::activated, [this] { d->accept(); });
    return true;
}

namespace {

// Waits until the socket is ready for `events`, at most until the deadline.
bool waitFor(int fd, short events, const QDeadlineTimer &deadline)
{
    pollfd ready { fd, events, 0 };
    for (;;) {
        const int result = ::poll(&ready, 1, int(deadline.remainingTime()));
        if (result > 0)
            return true;
        if (result == 0 || errno != EINTR)
            return false;
    }
}

// Connects, or gives up at once when nobody listens at the address.
bool connectTo(int fd, const sockaddr_un &address, const QDeadlineTimer &deadline)
{
    while (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        if (errno == EINTR)
            continue;
        // EAGAIN: the running copy is busy and its queue of connections
        // is full.
        if (errno != EAGAIN || deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
    return true;
}

bool exchange(int fd, const QDeadlineTimer &deadline)
{
    for (qsizetype sent = 0; sent < showRequest.size();) {
        if (!waitFor(fd, POLLOUT, deadline))
            return false;
        const ssize_t now = ::send(
            fd, showRequest.data() + sent, size_t(showRequest.size() - sent), MSG_NOSIGNAL);
        if (now < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        sent += std::max<ssize_t>(now, 0);
    }
    QByteArray answer;
    while (!answer.contains('\n') && answer.size() <= shownAnswer.size()) {
        if (!waitFor(fd, POLLIN, deadline))
            return false;
        char buffer[16];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR))
            return false;
        answer.append(buffer, std::max<ssize_t>(got, 0));
    }
    return answer == shownAnswer;
}

} // namespace

bool askToShow(const QString &name, QDeadlineTimer deadline)
{
    sockaddr_un address;
    if (!addressOf(name, address))
        return false;
    for (;;) {
        const int fd = streamSocket();
        if (fd < 0)
            return false;
        if (connectTo(fd, address, deadline)) {
            const bool answered = exchange(fd, deadline);
            ::close(fd);
            return answered;
        }
        ::close(fd);
        // Nobody listens yet: the copy that holds the lock may be about to.
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
}

} // namespace zb::desktop
