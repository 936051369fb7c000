#pragma once

#include <QByteArrayView>
#include <QDeadlineTimer>
#include <QString>

#include <functional>
#include <memory>

namespace zb::desktop {

// The local socket between the running game and a later start on the same
// save folder: the later start sends one line, the running copy comes to
// the front and answers with one line. On Unix it is a socket in the file
// system, spoken to directly; elsewhere Qt's local sockets carry it.

// What a later start says, and what the running copy answers once it has
// come to the front.
inline constexpr QByteArrayView showRequest = "show\n";
inline constexpr QByteArrayView shownAnswer = "shown\n";

// The running copy's end: answers every later start that asks, after
// calling onShowRequest. Whatever this never understands is dropped.
class LocalListener {
public:
    explicit LocalListener(std::function<void()> onShowRequest);
    ~LocalListener();
    LocalListener(const LocalListener &) = delete;
    LocalListener &operator=(const LocalListener &) = delete;

    // Listens at `name`, only for this user. Whatever lies there was left
    // by a copy that is gone. On failure `error` says why.
    bool listen(const QString &name, QString &error);

    struct Private;

private:
    std::unique_ptr<Private> d;
};

// The later start's end: asks the copy listening at `name` to come to the
// front, trying until the deadline, since that copy may hold the lock and
// not listen yet. True once it has answered.
bool askToShow(const QString &name, QDeadlineTimer deadline);

} // namespace zb::desktop
