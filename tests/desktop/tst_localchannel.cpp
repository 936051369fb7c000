// The line between the running game and a later start: a later start is
// answered once the running copy has come to the front; nobody listening,
// and a connection that is no later start, cost a show nothing; silent
// connections are let go and never more than a few are served at once; and
// on Linux neither end talks to another user.
#include "desktop/platform/localchannel.h"

#include <QDir>
#include <QTest>

#include <chrono>
#include <cstddef>
#include <cstring>
#include <future>
#include <vector>

#ifdef Q_OS_LINUX
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace zb;
using namespace std::chrono_literals;

namespace {

// Asks on a thread of its own, as a later start would from its own
// process, while this one's event loop answers.
bool askWhileAnswering(const QString &name, int waitMs)
{
    auto asked = std::async(std::launch::async,
        [name, waitMs] { return desktop::askToShow(name, QDeadlineTimer(waitMs)); });
    while (asked.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents();
    return asked.get();
}

// Runs the event loop until `done` holds or the time is up.
template <typename Condition>
bool processEventsUntil(Condition done, std::chrono::milliseconds within)
{
    const QDeadlineTimer deadline(within);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    return done();
}

#ifdef Q_OS_LINUX
sockaddr_un addressOf(const QString &name, socklen_t &length)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = name.toLatin1();
    std::memcpy(address.sun_path + 1, bytes.constData(), size_t(bytes.size()));
    length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(bytes.size()));
    return address;
}

// A plain connection to the channel of that name, or -1.
int connectTo(const QString &name)
{
    socklen_t length = 0;
    const sockaddr_un address = addressOf(name, length);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), length) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether the other end has closed the connection, without waiting.
bool closedByTheOtherEnd(int fd)
{
    char byte;
    return ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
}

// The open file handles of this process.
int openHandles()
{
    return int(QDir("/proc/self/fd").entryList(QDir::NoDotAndDotDot | QDir::System).size());
}

// Runs `job` in a child process as the user nobody; true when the child
// ended with status 0.
template <typename Job> bool asAnotherUser(Job job)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        ::_exit(job() ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
#endif

} // namespace

class TestLocalChannel : public QObject {
    Q_OBJECT
private slots:
    void aLaterStartIsAnsweredOnceTheGameHasComeToTheFront()
    {
        int shown = 0;
        desktop::LocalListener listener([&shown] { ++shown; });
        QString error;
        QVERIFY2(listener.listen(error), qPrintable(error));
        QVERIFY(desktop::isChannelName(listener.name()));
        QVERIFY(askWhileAnswering(listener.name(), 3000));
        QCOMPARE(shown, 1);
        QVERIFY(askWhileAnswering(listener.name(), 3000));
        QCOMPARE(shown, 2);
    }

    // Each listener has a name of its own, which nobody can take first.
    void everyListenerChoosesANewName()
    {
        desktop::LocalListener first({});
        desktop::LocalListener second({});
        QString error;
        QVERIFY(first.listen(error) && second.listen(error));
        QVERIFY(first.name() != second.name());
    }

    void nobodyListeningMeansNoAnswer()
    {
        QVERIFY(!askWhileAnswering("zechbold-" + QString(32, '0'), 200));
        // What is no channel's name is not asked at all.
        QVERIFY(!askWhileAnswering("zechbold-../../x", 200));
    }

#ifdef Q_OS_LINUX
    // Whatever sends something else, or more than a request without its
    // line end, is cut off and shows nothing.
    void aConnectionThatIsNoLaterStartIsDropped_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("another line") << QByteArray("hello\n");
        QTest::newRow("no line end") << QByteArray("showshowshow");
    }
    void aConnectionThatIsNoLaterStartIsDropped()
    {
        QFETCH(QByteArray, sent);
        int shown = 0;
        desktop::LocalListener listener([&shown] { ++shown; });
        QString error;
        QVERIFY(listener.listen(error));
        const int fd = connectTo(listener.name());
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, sent.constData(), size_t(sent.size())), ssize_t(sent.size()));
        QVERIFY(processEventsUntil([fd] { return closedByTheOtherEnd(fd); }, 5s));
        ::close(fd);
        QCOMPARE(shown, 0);
    }

    // Connections that say nothing would otherwise take every file handle
    // and leave the game unable to open a menu: a few are served at a
    // time, each for a while, and the rest wait in the system's queue.
    void silentConnectionsAreLetGoAndFewAreServedAtOnce()
    {
        int shown = 0;
        desktop::LocalListener listener([&shown] { ++shown; });
        QString error;
        QVERIFY(listener.listen(error));
        const int handlesBefore = openHandles();
        std::vector<int> silent;
        for (int i = 0; i < 200; ++i) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            socklen_t length = 0;
            const sockaddr_un address = addressOf(listener.name(), length);
            if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), length) != 0) {
                ::close(fd);
                break; // the queue is full
            }
            silent.push_back(fd);
        }
        QVERIFY(int(silent.size()) > desktop::LocalListener::connectionsAtOnce);
        const int handlesOfClients = int(silent.size());
        QTest::qWait(300);
        QCOMPARE(listener.connections(), desktop::LocalListener::connectionsAtOnce);
        QVERIFY(openHandles() - handlesBefore - handlesOfClients
            <= desktop::LocalListener::connectionsAtOnce);

        // The first ones are let go after their time, and the next served.
        QVERIFY(processEventsUntil(
            [&] { return closedByTheOtherEnd(silent.front()); }, listener.silence + 2s));
        for (int fd : silent)
            ::close(fd);
        QVERIFY(processEventsUntil([&] { return listener.connections() == 0; }, 5s));
        QVERIFY(askWhileAnswering(listener.name(), 3000));
        QCOMPARE(shown, 1);
    }

    // Anybody on the machine can reach a channel: another user's start is
    // dropped unanswered, and a later start trusts no answer from another
    // user, who could so end it or hear of every start.
    void neitherEndTalksToAnotherUser()
    {
        if (::getuid() != 0)
            QSKIP("Acting as another user needs root.");
        int shown = 0;
        desktop::LocalListener listener([&shown] { ++shown; });
        QString error;
        QVERIFY(listener.listen(error));
        const QString name = listener.name();
        QVERIFY(asAnotherUser([name] {
            const int fd = connectTo(name);
            char answer[16];
            if (fd < 0)
                return false;
            [[maybe_unused]] const ssize_t sent = ::send(fd, "show\n", 5, MSG_NOSIGNAL);
            return ::read(fd, answer, sizeof answer) <= 0;
        }));
        QCOMPARE(shown, 0);

        const QString squatted = "zechbold-" + QString(32, 'a');
        int ready[2];
        QCOMPARE(::pipe(ready), 0);
        const pid_t squatter = ::fork();
        if (squatter == 0) {
            // Listens at the name and answers every start as the game does.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(2);
            socklen_t length = 0;
            const sockaddr_un address = addressOf(squatted, length);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), length) != 0
                || ::listen(fd, 8) != 0)
                ::_exit(3);
            [[maybe_unused]] const ssize_t told = ::write(ready[1], "r", 1);
            for (;;) {
                const int connection = ::accept(fd, nullptr, nullptr);
                char buffer[16];
                [[maybe_unused]] const ssize_t got = ::read(connection, buffer, sizeof buffer);
                [[maybe_unused]] const ssize_t sent = ::write(connection, "shown\n", 6);
                ::close(connection);
            }
        }
        char byte;
        QCOMPARE(::read(ready[0], &byte, 1), ssize_t(1));
        const bool trusted = desktop::askToShow(squatted, QDeadlineTimer(1000));
        ::kill(squatter, SIGKILL);
        ::waitpid(squatter, nullptr, 0);
        ::close(ready[0]);
        ::close(ready[1]);
        QVERIFY(!trusted);
    }
#endif
};

QTEST_GUILESS_MAIN(TestLocalChannel)
#include "tst_localchannel.moc"
