#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

namespace zb::desktop {

class LocalListener;

// One running game per save folder. Two copies on one folder would each
// write their own pet over the other's. The first copy takes a lock and
// listens on a local socket, both named after the folder; a copy started
// later finds the lock taken, asks the running one through the socket to
// come to the front, and ends without touching a file. A copy that was
// killed leaves a lock and a socket that the next start takes over.
//
// The lock and the socket live in the user's runtime directory (the
// temporary directory on Windows, where the socket is a named pipe), so the
// save folder itself is not created or changed by the guard.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString &saveDirectory, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Takes the save folder for this copy and returns true; or, when
    // another copy holds it, asks that copy to come to the front and
    // returns false.
    bool claim();

    // Where the lock for a save folder lies, and the socket's name.
    const QString &lockPath() const { return m_lockPath; }
    const QString &serverName() const { return m_serverName; }

signals:
    // Another start on the same save folder asks this copy to show itself.
    void showRequested();

private:
    void listen();
    bool askRunningCopyToShow() const;

    QString m_lockPath;
    QString m_serverName;
    QLockFile m_lock;
    std::unique_ptr<LocalListener> m_listener;
};

} // namespace zb::desktop
