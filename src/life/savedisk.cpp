#include "savedisk.h"

#include "systemerror.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cerrno>
#include <vector>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zb::life::savedisk {

namespace {

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// ---- System errors ------------------------------------------------------

// The calling thread's last system error, right after a failed call.
long lastSystemCode()
{
#ifdef Q_OS_WIN
    return long(::GetLastError());
#else
    return errno;
#endif
}

SystemError systemError(long code, QString text)
{
#ifdef Q_OS_WIN
    return SystemError::fromWindows((unsigned long)code, std::move(text));
#else
    return SystemError::fromErrno(int(code), std::move(text));
#endif
}

// The system error behind a failed file operation: told by its wording,
// which stays right when later calls have changed the last error, else the
// last error.
SystemError errorOf(const QFileDevice &file, long codeAfter)
{
    const QString text = file.errorString();
    return SystemError::fromWording(text).value_or(systemError(codeAfter, text));
}

// Why an operation on `path` failed; `place` is the file or folder whose
// permission or disk is meant.
QString reasonFor(const QFileDevice &file, long codeAfter, const QString &place)
{
    return sentenceFor(errorOf(file, codeAfter), place, file.fileName());
}

// Whether another program holds the file open, letting nobody else at it:
// Windows then refuses to rename anything over it with a plain "access
// denied", which would send the player to the folder's permissions.
bool heldByAnotherProgram([[maybe_unused]] const QString &path)
{
#ifdef Q_OS_WIN
    const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
    const HANDLE file = ::CreateFileW(
        native.c_str(), DELETE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        ::CloseHandle(file);
        return false;
    }
    const DWORD code = ::GetLastError();
    return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION;
#else
    return false;
#endif
}

// ---- Folders --------------------------------------------------------------

// Makes one folder, the user's alone; the system's error when it cannot.
std::optional<SystemError> makeOneFolder(const QString &folder)
{
#ifdef Q_OS_WIN
    // The folder takes the permissions of the one it is made in, which in
    // the user's profile are the user's.
    const std::wstring path = native(folder).toStdWString();
    if (::CreateDirectoryW(path.c_str(), nullptr))
        return std::nullopt;
#else
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) == 0)
        return std::nullopt;
#endif
    const long code = lastSystemCode();
    return systemError(code, qt_error_string(int(code)));
}

#ifndef Q_OS_WIN
// What the user database says of this user.
struct UserEntry {
    QString name;
    QString home;
    gid_t group = gid_t(-1);
};

std::optional<UserEntry> userEntry()
{
    const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry {};
    passwd *found = nullptr;
    while (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE)
        buffer.resize(buffer.size() * 2);
    if (!found)
        return std::nullopt;
    return UserEntry { QFile::decodeName(found->pw_name),
        found->pw_dir ? QFile::decodeName(found->pw_dir) : QString(), found->pw_gid };
}

// The user's home folder: $HOME when it is an absolute path, else the one
// the user's passwd entry names. Empty when neither does, rather than the
// root of the file system.
QString homeDirectory()
{
    const QString home = QFile::decodeName(qgetenv("HOME"));
    if (home.startsWith(u'/'))
        return home;
    if (const auto user = userEntry(); user && user->home.startsWith(u'/'))
        return user->home;
    return QString();
}

// The group that Debian gives each user for themselves: the user's primary
// group, bearing the user's name. Its write permission lets nobody else in.
bool isPrivateGroup(gid_t group)
{
    static const std::optional<UserEntry> user = userEntry();
    if (!user || user->group != group)
        return false;
    const long size = ::sysconf(_SC_GETGR_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    struct group entry { };
    struct group *found = nullptr;
    while (::getgrgid_r(group, &entry, buffer.data(), buffer.size(), &found) == ERANGE)
        buffer.resize(buffer.size() * 2);
    return found && QFile::decodeName(found->gr_name) == user->name
        && (found->gr_mem == nullptr || found->gr_mem[0] == nullptr);
}

// Whether a user other than this one (and the system) may change what the
// folder holds.
bool openToOthers(const struct stat &folder)
{
    if (folder.st_uid != ::getuid() && folder.st_uid != 0)
        return true;
    return (folder.st_mode & S_IWOTH) != 0
        || ((folder.st_mode & S_IWGRP) != 0 && !isPrivateGroup(folder.st_gid));
}

// Whether the entry a lookup found in `folder` is safe from others: the
// folder is closed to them, or it is a shared folder like /tmp, whose
// sticky bit keeps others from removing or renaming what they do not own,
// and the entry is this user's or the system's.
bool lookupIsSafe(const struct stat &folder, const struct stat *entry)
{
    if (!openToOthers(folder))
        return true;
    const bool sticky
        = (folder.st_mode & S_ISVTX) != 0 && (folder.st_uid == ::getuid() || folder.st_uid == 0);
    return sticky && (entry == nullptr || entry->st_uid == ::getuid() || entry->st_uid == 0);
}
#endif

// ---- Files ----------------------------------------------------------------

// Writes all of `bytes`, going on after a short write until the system
// refuses; false on any refusal.
bool writeAll(QFileDevice &file, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

// A save killed between writing its temporary file and renaming it leaves
// that file behind: the name of the file, a period and six letters. Only
// regular files of exactly that name go.
void removeLeftovers(const QString &directory, const QString &fileName)
{
    const QRegularExpression leftover(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(fileName + '.') + "[A-Za-z]{6}"));
    QDirIterator entries(directory, { fileName + QStringLiteral(".??????") },
        QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    while (entries.hasNext()) {
        const QString path = entries.next();
        if (leftover.match(entries.fileName()).hasMatch())
            QFile::remove(path);
    }
}

} // namespace

std::optional<Beginning> readBeginning(const QString &path, qint64 limit)
{
    QFile file(path);
    if (!openForReading(file))
        return std::nullopt;
    Beginning beginning;
    beginning.bytes = file.read(limit + 1);
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    if (beginning.bytes.size() > limit) {
        beginning.bytes.truncate(limit);
        beginning.complete = false;
    }
    return beginning;
}

bool openForReading(QFile &file)
{
    return QFileInfo(file.fileName()).isFile() && file.open(QIODevice::ReadOnly);
}

Failure makeDirectory(const QString &directory)
{
    if (directory.isEmpty()) {
#ifdef Q_OS_WIN
        return QStringLiteral("Es ist kein Ordner für den Spielstand bekannt: Windows nennt "
                              "keinen Ordner für Anwendungsdaten.");
#else
        return QStringLiteral("Es ist kein Ordner für den Spielstand bekannt: weder HOME noch "
                              "die Benutzerdatenbank nennen ein Home-Verzeichnis.");
#endif
    }
    const QFileInfo info(directory);
    if (info.isDir())
        return std::nullopt;
    if (info.exists())
        return sentenceFor(FailureCause::FileInTheWayOfFolder, directory, directory);
    QStringList missing;
    QString existing;
    for (QString folder = QDir::cleanPath(info.absoluteFilePath());;) {
        if (QFileInfo::exists(folder) || QFileInfo(folder).isSymLink()) {
            existing = folder;
            break;
        }
        missing.prepend(folder);
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder)
            break;
        folder = parent;
    }
    // A file above the folder: Linux says so, Windows only that the path
    // is not found.
    if (!existing.isEmpty() && !QFileInfo(existing).isDir())
        return sentenceFor(FailureCause::FileInTheWayOfFolder, directory, directory);
    for (const QString &folder : std::as_const(missing)) {
        const auto error = makeOneFolder(folder);
        if (!error || QFileInfo(folder).isDir())
            continue; // made, by us or by someone else in the meantime
        // Permission and write protection belong to the folder that exists,
        // in which the missing one could not be made.
        const FailureCause cause = causeOf(*error);
        const bool refused
            = cause == FailureCause::NoPermission || cause == FailureCause::WriteProtected;
        const QString meant = refused ? QFileInfo(folder).absolutePath() : directory;
        return sentenceFor(*error, meant, directory);
    }
    return std::nullopt;
}

Failure othersCanWrite(const QString &directory)
{
#ifdef Q_OS_WIN
    Q_UNUSED(directory);
    return std::nullopt;
#else
    const QString refused = sentenceFor(FailureCause::FolderSharedWithOthers, directory, directory);
    // The folder is walked the way the system looks it up: from the root,
    // a name at a time, and a link by what it points to.
    QStringList names
        = QDir::cleanPath(QFileInfo(directory).absoluteFilePath()).split(u'/', Qt::SkipEmptyParts);
    QString at = QStringLiteral("/");
    struct stat folder { };
    if (::stat("/", &folder) != 0)
        return std::nullopt;
    int linksFollowed = 0;
    while (!names.isEmpty()) {
        const QString name = names.takeFirst();
        if (name == u'.')
            continue;
        if (name == QLatin1String("..")) {
            at = QFileInfo(at).absolutePath();
            if (::stat(QFile::encodeName(at).constData(), &folder) != 0)
                return std::nullopt;
            continue;
        }
        const QString next = at == u'/' ? at + name : at + u'/' + name;
        struct stat entry { };
        if (::lstat(QFile::encodeName(next).constData(), &entry) != 0) {
            // The rest is missing, and the game makes it for this user
            // alone, in a folder where nobody else can take its place.
            return lookupIsSafe(folder, nullptr) ? std::nullopt : Failure(refused);
        }
        if (!lookupIsSafe(folder, &entry))
            return refused;
        if (S_ISLNK(entry.st_mode)) {
            // As many links as the system itself follows on one path.
            if (++linksFollowed > 40)
                return std::nullopt;
            const QString target = QFile::symLinkTarget(next);
            if (target.isEmpty())
                return std::nullopt;
            names = QDir::cleanPath(target).split(u'/', Qt::SkipEmptyParts) + names;
            at = QStringLiteral("/");
            if (::stat("/", &folder) != 0)
                return std::nullopt;
            continue;
        }
        // A file on the way fails the write with a sentence of its own.
        if (!S_ISDIR(entry.st_mode))
            return std::nullopt;
        at = next;
        folder = entry;
    }
    // In the save folder itself the sticky bit is no help: another user
    // could make a file of the name of one the game is about to create.
    return openToOthers(folder) ? Failure(refused) : std::nullopt;
#endif
}

namespace {

// The folder for a write: made when it is missing, and refused when others
// can write it.
Failure folderForWriting(const QString &directory)
{
    if (const auto why = makeDirectory(directory))
        return why;
    return othersCanWrite(directory);
}

// A save file that is a link is followed by the write; one that leads out
// of its folder would have the game write elsewhere.
Failure linkOutOfFolder(const QString &directory, const QString &path)
{
    const QFileInfo file(path);
    if (!file.isSymLink())
        return std::nullopt;
    const QString target = QFileInfo(file.symLinkTarget()).absolutePath();
    const QString canonicalTarget = QFileInfo(target).canonicalFilePath();
    const QString canonicalFolder = QFileInfo(directory).canonicalFilePath();
    if (!canonicalTarget.isEmpty() && canonicalTarget == canonicalFolder)
        return std::nullopt;
    return sentenceFor(FailureCause::LinkOutOfFolder, directory, path);
}

} // namespace

Failure replaceFile(const QString &directory, const QString &path, const QByteArray &bytes)
{
    if (const auto why = folderForWriting(directory))
        return why;
    if (const auto why = linkOutOfFolder(directory, path))
        return why;
    if (QFileInfo(path).isDir())
        return sentenceFor(FailureCause::FolderInTheWayOfFile, directory, path);
    // A file made read-only is kept as it is even where its folder would
    // let a new one take its place; the player is sent to that file.
    if (const QFileInfo old(path);
        old.isFile() && !old.isWritable() && QFileInfo(directory).isWritable())
        return sentenceFor(FailureCause::NoPermission, path, path);
    removeLeftovers(directory, QFileInfo(path).fileName());
    QSaveFile file(path);
    // Unbuffered, so that a full disk fails the write itself; a buffered
    // write would only fail when the file is closed, and the rename would
    // then still put an empty file in place of the old one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return reasonFor(file, lastSystemCode(), directory);
    if (!writeAll(file, bytes)) {
        const QString why = reasonFor(file, lastSystemCode(), directory);
        file.cancelWriting();
        return why;
    }
    if (!file.commit()) {
        const long code = lastSystemCode();
        if (heldByAnotherProgram(path))
            return sentenceFor(FailureCause::FileInUse, directory, path);
        return reasonFor(file, code, directory);
    }
    return std::nullopt;
}

Failure createIfMissing(const QString &directory, const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return sentenceFor(FailureCause::FolderInTheWayOfFile, directory, path);
    // Whatever stands there already is left alone: the next save replaces
    // it, and reading refuses what is no regular file.
    if (info.exists())
        return std::nullopt;
    if (const auto why = folderForWriting(directory))
        return why;
    // A link that leads nowhere would have the open create its target.
    if (const auto why = linkOutOfFolder(directory, path))
        return why;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return reasonFor(file, lastSystemCode(), directory);
    return std::nullopt;
}

Failure appendToFile(const QString &directory, const QString &path, const QByteArray &bytes)
{
    if (const auto why = folderForWriting(directory))
        return why;
    if (const auto why = linkOutOfFolder(directory, path))
        return why;
    const QFileInfo info(path);
    if (info.isDir())
        return sentenceFor(FailureCause::FolderInTheWayOfFile, directory, path);
    const bool existed = info.exists();
    // A pipe or a device would make the open wait or write elsewhere.
    if (existed && !info.isFile())
        return QStringLiteral("An der Stelle der Datei %1 liegt keine gewöhnliche Datei.")
            .arg(native(path));
    QFile file(path);
    // Unbuffered and in one write, so that a failure is seen here and not
    // at close, when it could no longer be undone.
    // An existing file is written to itself; a new one needs the folder.
    const QString place = existed ? path : directory;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return reasonFor(file, lastSystemCode(), place);
    const qint64 oldSize = file.size();
    if (!writeAll(file, bytes)) {
        const QString why = reasonFor(file, lastSystemCode(), place);
        // No half line may stay behind: the next line would be glued to it.
        file.resize(oldSize);
        file.close();
        if (!existed)
            file.remove();
        return why;
    }
    return std::nullopt;
}

Failure removeFile(const QString &directory, const QString &path)
{
    // Windows calls a folder in the file's place "access denied".
    if (QFileInfo(path).isDir())
        return sentenceFor(FailureCause::FolderInTheWayOfFile, directory, path);
    QFile file(path);
    if (file.remove())
        return std::nullopt;
    const long code = lastSystemCode();
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return std::nullopt;
    return reasonFor(file, code, directory);
}

QString defaultDirectory()
{
#ifdef Q_OS_WIN
    // The user's application data, where Windows programs keep what they
    // need from one run to the next; the folder bears the program's name.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
#else
    // A relative XDG_DATA_HOME is to be ignored, say the XDG rules: it would
    // put the pet wherever the game happens to be started from.
    const QString data = QFile::decodeName(qgetenv("XDG_DATA_HOME"));
    if (data.startsWith(u'/'))
        return QDir::cleanPath(data + QStringLiteral("/zechbold"));
    const QString home = homeDirectory();
    if (home.isEmpty())
        return QString();
    return QDir::cleanPath(home + QStringLiteral("/.local/share/zechbold"));
#endif
}

QString renderingsDirectory()
{
#ifdef Q_OS_WIN
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return cache.isEmpty() ? QString() : cache + QStringLiteral("/zechbold/renderings");
#else
    // Relative paths are ignored here as for the save folder: the working
    // folder is no place for the game's files.
    const QString cache = QFile::decodeName(qgetenv("XDG_CACHE_HOME"));
    if (cache.startsWith(u'/'))
        return QDir::cleanPath(cache + QStringLiteral("/zechbold/renderings"));
    const QString home = homeDirectory();
    if (home.isEmpty())
        return QString();
    return QDir::cleanPath(home + QStringLiteral("/.cache/zechbold/renderings"));
#endif
}

QString privateFolder(const QString &directory)
{
    if (directory.isEmpty() || makeDirectory(directory) || othersCanWrite(directory))
        return QString();
    return directory;
}

QString oldDirectory()
{
#ifdef Q_OS_WIN
    QDir dir = QDir::current();
    while (dir.cdUp()) { }
    return dir.absolutePath();
#else
    return QString();
#endif
}

bool copyOldSaves(const QString &from, const QString &to, const QStringList &names)
{
    if (from.isEmpty() || to.isEmpty() || QFileInfo::exists(to) || QFileInfo(to).isSymLink())
        return false;
    QStringList present;
    for (const QString &name : names) {
        if (QFileInfo(QDir(from).filePath(name)).isFile())
            present << name;
    }
    if (present.isEmpty())
        return false;
    const QFileInfo target(to);
    if (makeDirectory(target.absolutePath()))
        return false;
    QTemporaryDir gathering(target.absoluteFilePath() + QStringLiteral(".copy-XXXXXX"));
    if (!gathering.isValid())
        return false;
    for (const QString &name : std::as_const(present)) {
        const QString copy = gathering.filePath(name);
        if (!QFile::copy(QDir(from).filePath(name), copy))
            return false;
        // The copy is the player's to save over, whatever the old file's
        // attributes were.
        QFile::setPermissions(
            copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    }
    if (!QDir().rename(gathering.path(), target.absoluteFilePath()))
        return false;
    gathering.setAutoRemove(false);
    return true;
}

} // namespace zb::life::savedisk
