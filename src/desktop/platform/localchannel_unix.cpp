#include "localchannel.h"

#include "localchannelname.h"

#include <QObject>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// Spoken to directly rather than through Qt Network, which would load a
// megabyte and a half of libraries (Kerberos and proxy support among them)
// into every game for five bytes a start.

namespace zb::desktop {

namespace {

// The address of a name in the abstract namespace: a zero byte, then the
// name, and nothing in the file system.
struct Address {
    sockaddr_un socket {};
    socklen_t length = 0;
};

Address addressOf(const QString &name)
{
    Address address;
    address.socket.sun_family = AF_UNIX;
    const QByteArray bytes = name.toLatin1();
    const size_t size = std::min(size_t(bytes.size()), sizeof address.socket.sun_path - 1);
    std::memcpy(address.socket.sun_path + 1, bytes.constData(), size);
    address.length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size);
    return address;
}

int streamSocket()
{
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
}

// Whether the process at the other end runs as this user: anybody on the
// machine can reach a name in the abstract namespace.
bool isThisUser(int fd)
{
    ucred peer {};
    socklen_t length = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == ::getuid();
}

// One later start: it sends one line, is answered and is let go; or it
// says nothing for too long and is let go all the same.
class Connection : public QObject {
public:
    Connection(int fd, const std::function<void()> &onShowRequest)
        : m_fd(fd)
        , m_onShowRequest(onShowRequest)
        , m_notifier(fd, QSocketNotifier::Read)
    {
        connect(&m_notifier, &QSocketNotifier::activated, this, [this] { read(); });
        QTimer::singleShot(LocalListener::silence, this, [this] { finish(); });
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

    // Called from a signal of its own: it goes once that returns.
    void finish()
    {
        if (m_finished)
            return;
        m_finished = true;
        m_notifier.setEnabled(false);
        deleteLater();
    }

    int m_fd;
    const std::function<void()> &m_onShowRequest;
    QSocketNotifier m_notifier;
    QByteArray m_received;
    bool m_finished = false;
};

} // namespace

struct LocalListener::Private {
    std::function<void()> onShowRequest;
    int fd = -1;
    QString name;
    std::unique_ptr<QSocketNotifier> notifier;
    QObject connections;
    int served = 0;
    QTimer retry;

    void accept()
    {
        while (served < connectionsAtOnce) {
            const int connection = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (connection < 0) {
                // Out of file handles: the connection waits in the queue,
                // and the game tries again later instead of at once.
                if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                    pause();
                return;
            }
            if (!isThisUser(connection)) {
                ::close(connection);
                continue;
            }
            auto *one = new Connection(connection, onShowRequest);
            one->setParent(&connections);
            ++served;
            QObject::connect(one, &QObject::destroyed, &connections, [this] {
                --served;
                resume();
            });
        }
        // Full: the rest wait in the queue until one of these has gone.
        notifier->setEnabled(false);
    }

    void pause()
    {
        notifier->setEnabled(false);
        retry.start();
    }

    void resume()
    {
        if (notifier && !retry.isActive() && served < connectionsAtOnce)
            notifier->setEnabled(true);
    }
};

LocalListener::LocalListener(std::function<void()> onShowRequest)
    : d(std::make_unique<Private>())
{
    d->onShowRequest = std::move(onShowRequest);
    d->retry.setSingleShot(true);
    d->retry.setInterval(500);
    QObject::connect(&d->retry, &QTimer::timeout, [p = d.get()] { p->resume(); });
}

LocalListener::~LocalListener()
{
    d->notifier.reset();
    // The connections go before what they refer to.
    qDeleteAll(d->connections.children());
    if (d->fd >= 0)
        ::close(d->fd);
}

bool LocalListener::listen(QString &error)
{
    const int fd = streamSocket();
    // A name another program holds already is no name for this one.
    for (int attempt = 0; fd >= 0 && attempt < 3; ++attempt) {
        const QString name = newChannelName();
        const Address address = addressOf(name);
        if (::bind(fd, reinterpret_cast<const sockaddr *>(&address.socket), address.length) != 0) {
            if (errno == EADDRINUSE)
                continue;
            break;
        }
        if (::listen(fd, 8) != 0)
            break;
        d->fd = fd;
        d->name = name;
        d->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(
            d->notifier.get(), &QSocketNotifier::activated, [p = d.get()] { p->accept(); });
        return true;
    }
    error = QString::fromLocal8Bit(std::strerror(errno));
    if (fd >= 0)
        ::close(fd);
    return false;
}

const QString &LocalListener::name() const
{
    return d->name;
}

int LocalListener::connections() const
{
    return d->served;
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
bool connectTo(int fd, const Address &address, const QDeadlineTimer &deadline)
{
    while (
        ::connect(fd, reinterpret_cast<const sockaddr *>(&address.socket), address.length) != 0) {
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
    if (!isChannelName(name))
        return false;
    const Address address = addressOf(name);
    const int fd = streamSocket();
    if (fd < 0)
        return false;
    // Whoever listens at the name must be this user: another could answer
    // and so end this start, or hear of every start.
    const bool answered
        = connectTo(fd, address, deadline) && isThisUser(fd) && exchange(fd, deadline);
    ::close(fd);
    return answered;
}

} // namespace zb::desktop
