#include "singleinstance.h"

#include "localchannel.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace zb::desktop {

namespace {

// How long a later start waits for the running copy: it may hold the lock
// and not listen yet, in the moment between the two.
constexpr int answerWaitMs = 3000;

QString runtimeDirectory()
{
#ifdef Q_OS_WIN
    return QDir::tempPath();
#else
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
#endif
}

// The folder's path as it stays over time: the part that exists with its
// links resolved, the rest as written. A save folder that is only created
// after the first copy started still gives the same path.
QString stablePath(const QString &directory)
{
    QString existing = QDir::cleanPath(QFileInfo(directory).absoluteFilePath());
    QString rest;
    while (!QFileInfo::exists(existing)) {
        const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash < 0)
            break;
        rest.prepend(existing.mid(slash));
        existing.truncate(slash == 0 ? 1 : slash);
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    return QDir::cleanPath((canonical.isEmpty() ? existing : canonical) + rest);
}

// Where the lock and the socket of a save folder lie, without the ending:
// a name made from the folder, in a directory of the user's own.
QString placeOf(const QString &saveDirectory)
{
    const QString runtime = runtimeDirectory();
    const QByteArray id = (runtime + QLatin1Char('\n') + stablePath(saveDirectory)).toUtf8();
    const QByteArray hash = QCryptographicHash::hash(id, QCryptographicHash::Sha256).toHex();
    return runtime + QStringLiteral("/zechbold-") + QString::fromLatin1(hash.left(16));
}

QString serverNameOf(const QString &place)
{
#ifdef Q_OS_WIN
    // A named pipe has a name only, no place in the file system.
    return QFileInfo(place).fileName();
#else
    return place;
#endif
}

} // namespace

SingleInstance::SingleInstance(const QString &saveDirectory, QObject *parent)
    : QObject(parent)
    , m_lockPath(placeOf(saveDirectory) + QStringLiteral(".lock"))
    , m_serverName(serverNameOf(placeOf(saveDirectory)))
    , m_lock(m_lockPath)
{
    // A game runs for days: only a lock whose process is gone is stale.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::claim()
{
    if (m_lock.tryLock(0)) {
        listen();
        return true;
    }
    // A lock in this very process's name was left by a copy that is gone
    // and whose process number came round again, as it soon does under
    // Wine: the lock's holder counts as living, but this copy holds nothing.
    qint64 holder = 0;
    if (m_lock.error() == QLockFile::LockFailedError
        && m_lock.getLockInfo(&holder, nullptr, nullptr)
        && holder == QCoreApplication::applicationPid() && m_lock.removeStaleLockFile()
        && m_lock.tryLock(0)) {
        listen();
        return true;
    }
    if (m_lock.error() == QLockFile::LockFailedError) {
        // A living copy holds the folder. It normally answers at once; one
        // that does not is still there, and this start ends all the same.
        if (!askRunningCopyToShow())
            qWarning("Zechbold läuft schon, antwortet aber nicht.");
        return false;
    }
    // No lock can be made here (say, an unwritable runtime directory): a
    // copy that answers still counts, and without one this copy plays.
    if (askRunningCopyToShow())
        return false;
    qWarning("Zechbold kann die Sperre %s nicht anlegen.", qPrintable(m_lockPath));
    listen();
    return true;
}

void SingleInstance::listen()
{
    // The lock says this copy is the only one: whatever lies at the
    // socket's place was left by a copy that is gone.
    m_listener = std::make_unique<LocalListener>([this] { emit showRequested(); });
    QString error;
    if (!m_listener->listen(m_serverName, error)) {
        qWarning("Zechbold kann %s nicht öffnen: %s", qPrintable(m_serverName), qPrintable(error));
        m_listener.reset();
    }
}

bool SingleInstance::askRunningCopyToShow() const
{
#ifdef Q_OS_WIN
    // Windows lets only the program the player just started bring a window
    // to the front; this start hands that on to the running copy.
    ::AllowSetForegroundWindow(ASFW_ANY);
#endif
    return askToShow(m_serverName, QDeadlineTimer(answerWaitMs));
}

} // namespace zb::desktop
