// The line between the running game and a later start: a later start is
// answered once the running copy has come to the front; nobody listening,
// and a connection that is no later start, cost a show nothing; a socket
// left by a killed copy is taken over.
#include "desktop/localchannel.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <cstring>
#include <future>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

using namespace zb;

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

// Where a channel listens: a socket in the temporary folder, or on Windows
// a named pipe, which has a name only.
QString channelIn(const QTemporaryDir &dir)
{
#ifdef Q_OS_WIN
    return QStringLiteral("zechbold-test-") + QFileInfo(dir.path()).fileName();
#else
    return dir.filePath("zechbold-test");
#endif
}

#ifdef Q_OS_UNIX
sockaddr_un addressOf(const QString &path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    std::memcpy(address.sun_path, bytes.constData(), size_t(bytes.size()));
    return address;
}

// A plain connection to the socket at `path`, or -1.
int connectTo(const QString &path)
{
    const sockaddr_un address = addressOf(path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}
#endif

} // namespace

class TestLocalChannel : public QObject {
    Q_OBJECT
private slots:
    void aLaterStartIsAnsweredOnceTheGameHasComeToTheFront()
    {
        QTemporaryDir dir;
        const QString name = channelIn(dir);
        int shown = 0;
        desktop::LocalListener listener([&shown] { ++shown; });
        QString error;
        QVERIFY2(listener.listen(name, error), qPrintable(error));
        QVERIFY(askWhileAnswering(name, 3000));
        QCOMPARE(shown, 1);
        QVERIFY(askWhileAnswering(name, 3000));
        QCOMPARE(shown, 2);
    }

    void nobodyListeningMeansNoAnswer()
    {
        QTemporaryDir dir;
        QVERIFY(!askWhileAnswering(channelIn(dir), 200));
    }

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
#ifndef Q_OS_UNIX
        QSKIP("The raw connection is made with a Unix socket.");
#else
        QFETCH(QByteArray, sent);
        QTemporaryDir dir;
        const QString name = channelIn(dir);
        int shown = 0;
        desktop::LocalListener listener([&shown] { ++shown; });
        QString error;
        QVERIFY(listener.listen(name, error));
        const int fd = connectTo(name);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, sent.constData(), size_t(sent.size())), ssize_t(sent.size()));
        auto closed = std::async(std::launch::async, [fd] {
            char byte;
            return ::read(fd, &byte, 1) == 0;
        });
        while (closed.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
            QCoreApplication::processEvents();
        QVERIFY(closed.get());
        ::close(fd);
        QCOMPARE(shown, 0);
#endif
    }

    // A killed copy leaves its socket behind, and nobody listens there.
    void aSocketLeftByAKilledCopyIsTakenOver()
    {
#ifndef Q_OS_UNIX
        QSKIP("Only a Unix socket stays behind in the file system.");
#else
        QTemporaryDir dir;
        const QString name = channelIn(dir);
        const sockaddr_un address = addressOf(name);
        const int killed = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        QCOMPARE(::bind(killed, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
        ::close(killed);
        QVERIFY(QFileInfo::exists(name));
        QVERIFY(!askWhileAnswering(name, 200));

        int shown = 0;
        {
            desktop::LocalListener next([&shown] { ++shown; });
            QString error;
            QVERIFY2(next.listen(name, error), qPrintable(error));
            QVERIFY(askWhileAnswering(name, 3000));
            QCOMPARE(shown, 1);
        }
        // A copy that ends cleans up after itself.
        QVERIFY(!QFileInfo::exists(name));
#endif
    }
};

QTEST_GUILESS_MAIN(TestLocalChannel)
#include "tst_localchannel.moc"
