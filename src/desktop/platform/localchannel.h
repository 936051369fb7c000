#pragma once

#include <QByteArrayView>
#include <QDeadlineTimer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace zb::desktop {

// The local channel between the running game and a later start on the same
// save folder: the later start sends one line, the running copy comes to
// the front and answers with one line.
//
// The running copy listens at a name of its own choosing that nobody can
// guess, and tells it only through its lock file in the save folder, which
// nobody but the player can read or write. On Linux the channel is a socket
// of the abstract namespace, which leaves nothing in the file system; both
// ends also ask the system who is at the other end, and talk only to the
// same user. Elsewhere Qt's local sockets (named pipes on Windows) carry it,
// open to this user alone.

// What a later start says, and what the running copy answers once it has
// come to the front.
inline constexpr QByteArrayView showRequest = "show\n";
inline constexpr QByteArrayView shownAnswer = "shown\n";

// The running copy's end: answers every later start that asks, after
// calling onShowRequest. Whatever this never understands is dropped, and
// so is a connection that says nothing for `silence`. No more than
// `connectionsAtOnce` are served at a time; the others wait in the
// system's queue, which costs the game nothing.
class LocalListener {
public:
    static constexpr int connectionsAtOnce = 4;
    static constexpr std::chrono::milliseconds silence { 2000 };

    explicit LocalListener(std::function<void()> onShowRequest);
    ~LocalListener();
    LocalListener(const LocalListener &) = delete;
    LocalListener &operator=(const LocalListener &) = delete;

    // Listens at a new name, only for this user. On failure `error` says
    // why.
    bool listen(QString &error);
    // The name a later start asks at, once listening.
    const QString &name() const;
    // How many connections are being served now.
    int connections() const;

    struct Private;

private:
    std::unique_ptr<Private> d;
};

// Whether `name` could be one that a listener chose.
bool isChannelName(QStringView name);

// The later start's end: asks the copy listening at `name` to come to the
// front, trying until the deadline, since that copy may be busy. True once
// it has answered.
bool askToShow(const QString &name, QDeadlineTimer deadline);

} // namespace zb::desktop
