/*
 * Carries the one-line exchange over QLocalServer and QLocalSocket. The listener works from
 * signals, so it needs a running event loop; the asking side blocks in the socket's wait functions
 * and needs none. One deadline covers its connecting, sending and reading together.
 */
#include "localchannel.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

// Where the game has no sockets in the file system of its own (Windows,
// whose local sockets are named pipes), Qt's local sockets carry the line.

namespace zb::desktop {

struct LocalListener::Private {
    std::function<void()> onShowRequest;
    QLocalServer server;

    // Runs on each arrival of data until a full line is there. Up to five bytes without a newline
    // may still become the request, so they wait; a sixth ends the connection.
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
        // Unlike abort(), this lets the pending answer go out before the socket closes.
        socket->disconnectFromServer();
    }
};

LocalListener::LocalListener(std::function<void()> onShowRequest)
    : d(std::make_unique<Private>())
{
    d->onShowRequest = std::move(onShowRequest);
}

LocalListener::~LocalListener() = default;

bool LocalListener::listen(const QString &name, QString &error)
{
    QLocalServer::removeServer(name);
    // The option takes effect only when set before listen().
    d->server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!d->server.listen(name)) {
        error = d->server.errorString();
        return false;
    }
    Private *p = d.get();
    QObject::connect(&d->server, &QLocalServer::newConnection, &d->server, [p] {
        while (QLocalSocket *socket = p->server.nextPendingConnection()) {
            // Connected before the first answer() call, so that a socket dropped there is deleted
            // too.
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(
                socket, &QLocalSocket::readyRead, socket, [p, socket] { p->answer(socket); });
            // Data may have come before readyRead was connected, and no signal would report it
            // again.
            p->answer(socket);
        }
    });
    return true;
}

bool askToShow(const QString &name, QDeadlineTimer deadline)
{
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(name);
        // Each wait gets only the time left; a deadline that never expires gives -1, which waits
        // without limit. One attempt is made even when the deadline has already passed.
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
