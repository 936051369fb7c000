#include "singleinstance.h"

#include "localchannel.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <utility>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zb::desktop {

namespace {

// How long a later start waits for the running copy: it may hold the lock
// and not have written its channel's name yet, in the moment between the
// two, or be busy.
constexpr int answerWaitMs = 3000;

// What the lock file holds while its holder has no channel.
constexpr QByteArrayView noChannel = "-\n";

} // namespace

// The lock file, held with a lock of the system's: it goes with the process
// that holds it, whatever is written in the file.
struct SingleInstance::Lock {
    enum class Outcome { Taken, HeldByAnother, Failed };

#ifdef Q_OS_WIN
    HANDLE file = INVALID_HANDLE_VALUE;
    ~Lock()
    {
        if (file != INVALID_HANDLE_VALUE)
            ::CloseHandle(file);
    }

    bool open(const QString &path)
    {
        const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
        for (int attempt = 0; attempt < 2; ++attempt) {
            file = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE,
                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file != INVALID_HANDLE_VALUE)
                return true;
            // A folder in its place holds nothing; one that is empty goes.
            if (!::RemoveDirectoryW(name.c_str()))
                return false;
        }
        return false;
    }

    // The lock covers a byte far beyond what the file holds, so that a
    // later start can still read the channel's name.
    static OVERLAPPED lockedByte()
    {
        OVERLAPPED at {};
        at.OffsetHigh = 1;
        return at;
    }

    Outcome take()
    {
        OVERLAPPED at = lockedByte();
        if (::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at))
            return Outcome::Taken;
        const DWORD code = ::GetLastError();
        return code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING ? Outcome::HeldByAnother
                                                                        : Outcome::Failed;
    }

    void write(QByteArrayView bytes)
    {
        ::SetFilePointer(file, 0, nullptr, FILE_BEGIN);
        ::SetEndOfFile(file);
        DWORD written = 0;
        ::WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    }

    QByteArray read() const
    {
        QByteArray bytes(128, Qt::Uninitialized);
        OVERLAPPED at {};
        DWORD got = 0;
        if (!::ReadFile(file, bytes.data(), DWORD(bytes.size()), &got, &at))
            return {};
        bytes.truncate(qsizetype(got));
        return bytes;
    }
#else
    int fd = -1;
    ~Lock()
    {
        if (fd >= 0)
            ::close(fd);
    }

    bool open(const QString &path)
    {
        const QByteArray name = QFile::encodeName(path);
        for (int attempt = 0; attempt < 2; ++attempt) {
            // Never through a link, and never waiting on a pipe.
            fd = ::open(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                S_IRUSR | S_IWUSR);
            if (fd >= 0) {
                struct stat file { };
                if (::fstat(fd, &file) == 0 && S_ISREG(file.st_mode))
                    return true;
                ::close(std::exchange(fd, -1));
                return false;
            }
            // What the game never puts there holds nothing: an empty
            // folder goes, and so does a link.
            if (errno == EISDIR ? ::rmdir(name.constData()) != 0
                                : errno != ELOOP || ::unlink(name.constData()) != 0)
                return false;
        }
        return false;
    }

    Outcome take()
    {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return Outcome::Taken;
        return errno == EWOULDBLOCK ? Outcome::HeldByAnother : Outcome::Failed;
    }

    void write(QByteArrayView bytes)
    {
        if (::ftruncate(fd, 0) != 0)
            return;
        [[maybe_unused]] const ssize_t written
            = ::pwrite(fd, bytes.data(), size_t(bytes.size()), 0);
    }

    QByteArray read() const
    {
        QByteArray bytes(128, Qt::Uninitialized);
        const ssize_t got = ::pread(fd, bytes.data(), size_t(bytes.size()), 0);
        bytes.truncate(got > 0 ? qsizetype(got) : 0);
        return bytes;
    }
#endif
};

SingleInstance::SingleInstance(QString saveDirectory, QObject *parent)
    : QObject(parent)
    , m_saveDirectory(std::move(saveDirectory))
{ }

SingleInstance::~SingleInstance() = default;

QString SingleInstance::lockPath() const
{
    return m_saveDirectory.isEmpty() ? QString()
                                     : QDir(m_saveDirectory).filePath(QLatin1String(lockFileName));
}

SingleInstance::Claim SingleInstance::claim()
{
    if (m_saveDirectory.isEmpty())
        return Claim::Unguarded;
    auto lock = std::make_unique<Lock>();
    if (!lock->open(lockPath())) {
        qWarning("Zechbold kann die Sperre %s nicht anlegen.", qPrintable(lockPath()));
        return Claim::Unguarded;
    }
    switch (lock->take()) {
    case Lock::Outcome::Taken:
        m_lock = std::move(lock);
        listen();
        return Claim::Taken;
    case Lock::Outcome::HeldByAnother:
        m_lock = std::move(lock);
        return askRunningCopyToShow();
    case Lock::Outcome::Failed:
        break;
    }
    qWarning("Zechbold kann die Sperre %s nicht setzen.", qPrintable(lockPath()));
    return Claim::Unguarded;
}

void SingleInstance::listen()
{
    m_listener = std::make_unique<LocalListener>([this] { emit showRequested(); });
    QString error;
    if (!m_listener->listen(error)) {
        qWarning("Zechbold kann keinen Kanal für spätere Starts öffnen: %s", qPrintable(error));
        m_listener.reset();
        m_lock->write(noChannel);
        return;
    }
    m_lock->write((m_listener->name() + QLatin1Char('\n')).toLatin1());
}

SingleInstance::Claim SingleInstance::askRunningCopyToShow() const
{
#ifdef Q_OS_WIN
    // Windows lets only the program the player just started bring a window
    // to the front; this start hands that on to the running copy.
    ::AllowSetForegroundWindow(ASFW_ANY);
#endif
    const QDeadlineTimer deadline(answerWaitMs);
    for (;;) {
        // A holder that has only just taken the lock may not have written
        // its channel's name yet, and the file may still hold the name of
        // the copy before it, where nobody listens any more.
        const QByteArray line = m_lock->read();
        if (line.endsWith('\n') && askToShow(QString::fromLatin1(line.chopped(1)), deadline))
            return Claim::RunningCopyShown;
        if (deadline.hasExpired())
            return Claim::RunningCopySilent;
        QThread::msleep(20);
    }
}

} // namespace zb::desktop
