#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace zb::desktop {

class LocalListener;

// One running game per save folder. Two copies on one folder would each
// write their own pet over the other's.
//
// The first copy holds a lock on the file zechbold.lock in the save folder
// and writes into it the name of the local channel it listens on; a copy
// started later finds the lock held, asks the running one through that
// channel to come to the front, and ends without changing a file. The
// system lets go of the lock when its holder ends, however it ends, so a
// lock file that a killed copy left, an empty one or one of garbage holds
// nothing, and the next start takes it over.
//
// Only the save folder decides: a second login, su, or a session with
// another runtime directory meets the same lock. Nothing of the guard lies
// elsewhere, and the save folder is one that only this user can write
// (life::SaveFiles::privateDirectory); where there is none, the game plays
// without the guard rather than leave it where another user could block it.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `saveDirectory` exists and is the user's alone; empty for none.
    explicit SingleInstance(QString saveDirectory, QObject *parent = nullptr);
    ~SingleInstance() override;

    enum class Claim {
        // This copy holds the save folder.
        Taken,
        // No guard could be set up: this copy plays without one.
        Unguarded,
        // Another copy holds it and has come to the front.
        RunningCopyShown,
        // Another copy holds it but has not answered.
        RunningCopySilent,
    };
    // Takes the save folder for this copy; or, when another copy holds it,
    // asks that copy to come to the front.
    Claim claim();

    static constexpr const char *lockFileName = "zechbold.lock";
    // Where the lock lies.
    QString lockPath() const;

signals:
    // Another start on the same save folder asks this copy to show itself.
    void showRequested();

private:
    struct Lock;
    void listen();
    Claim askRunningCopyToShow() const;

    QString m_saveDirectory;
    std::unique_ptr<Lock> m_lock;
    std::unique_ptr<LocalListener> m_listener;
};

} // namespace zb::desktop
