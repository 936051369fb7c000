#include "localchannel.h"

#include "localchannelname.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

// Where the game has no sockets of its own (Windows, whose local sockets
// are named pipes), Qt's local sockets carry the line.

namespace zb::desktop {

struct LocalListener::Private {
    std::function<void()> onShowRequest;
    QLocalServer server;
    QString name;
    int served = 0;

    void answer(QLocalSocket *socket)
    {
        if (!socket->canReadLine()) {
            // Whatever this is, it is no later start of the game.
            if (socket->bytesAvailable() > showRequest.size())
                socket->abort();
            return;
        }
        if (socket->readLine(64) == showRequest) {
            if (onShowRequest)
                onShowRequest();
            socket->write(shownAnswer.data(), shownAnswer.size());
        }
        socket->disconnectFromServer();
    }

    // Serves the waiting connections while there is room; the others wait
    // in the server's queue until one has gone.
    void serve()
    {
        while (served < connectionsAtOnce) {
            QLocalSocket *socket = server.nextPendingConnection();
            if (!socket)
                return;
            ++served;
            QObject::connect(socket, &QObject::destroyed, &server, [this] {
                --served;
                serve();
            });
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(
                socket, &QLocalSocket::readyRead, socket, [this, socket] { answer(socket); });
            // One that says nothing is let go.
            QTimer::singleShot(silence, socket, [socket] {
                socket->abort();
                socket->deleteLater();
            });
            answer(socket);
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
    d->server.disconnect();
    qDeleteAll(d->server.findChildren<QLocalSocket *>());
}

bool LocalListener::listen(QString &error)
{
    d->server.setSocketOptions(QLocalServer::UserAccessOption);
    // A name another program holds already is no name for this one.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const QString name = newChannelName();
        if (!d->server.listen(name))
            continue;
        d->name = name;
        Private *p = d.get();
        QObject::connect(&d->server, &QLocalServer::newConnection, &d->server, [p] { p->serve(); });
        return true;
    }
    error = d->server.errorString();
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

bool askToShow(const QString &name, QDeadlineTimer deadline)
{
    if (!isChannelName(name))
        return false;
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(name);
        if (socket.waitForConnected(int(deadline.remainingTime())))
            break;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    socket.write(showRequest.data(), showRequest.size());
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return false;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(int(deadline.remainingTime())))
            return false;
    }
    return socket.readLine(64) == shownAnswer;
}

} // namespace zb::desktop
