#include "systemerror.h"

#include <QDir>

#include <cerrno>

namespace zb::life {

namespace {

FailureCause causeOfErrno(long code)
{
    switch (code) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return FailureCause::DiskFull;
    case EACCES:
    case EPERM:
        return FailureCause::NoPermission;
    case EROFS:
        return FailureCause::WriteProtected;
    case ENOENT:
        return FailureCause::FolderMissing;
    case ENOTDIR:
    case EEXIST:
        return FailureCause::FileInTheWayOfFolder;
    case EISDIR:
        return FailureCause::FolderInTheWayOfFile;
    default:
        return FailureCause::Other;
    }
}

// The codes of the Windows API (winerror.h), spelled out so that they
// can be told on every system.
FailureCause causeOfWindowsError(long code)
{
    switch (code) {
    case 112: // ERROR_DISK_FULL
    case 39: // ERROR_HANDLE_DISK_FULL
    case 1295: // ERROR_DISK_QUOTA_EXCEEDED
        return FailureCause::DiskFull;
    case 5: // ERROR_ACCESS_DENIED
        return FailureCause::NoPermission;
    case 19: // ERROR_WRITE_PROTECT
        return FailureCause::WriteProtected;
    case 2: // ERROR_FILE_NOT_FOUND
    case 3: // ERROR_PATH_NOT_FOUND
        return FailureCause::FolderMissing;
    case 80: // ERROR_FILE_EXISTS
    case 183: // ERROR_ALREADY_EXISTS
    case 267: // ERROR_DIRECTORY
        return FailureCause::FileInTheWayOfFolder;
    case 32: // ERROR_SHARING_VIOLATION
    case 33: // ERROR_LOCK_VIOLATION
        return FailureCause::FileInUse;
    default:
        return FailureCause::Other;
    }
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

FailureCause causeOf(const SystemError &error)
{
    return error.kind == SystemError::Kind::Windows ? causeOfWindowsError(error.code)
                                                    : causeOfErrno(error.code);
}

QString sentenceFor(const SystemError &error, const QString &place, const QString &path)
{
    return sentenceFor(causeOf(error), place, path, error.text);
}

QString sentenceFor(
    FailureCause cause, const QString &place, const QString &path, const QString &systemText)
{
    switch (cause) {
    case FailureCause::DiskFull:
        return QStringLiteral("Der Datenträger ist voll.");
    case FailureCause::NoPermission:
        return QStringLiteral("Keine Schreibberechtigung für %1.").arg(native(place));
    case FailureCause::WriteProtected:
        return QStringLiteral("Der Datenträger mit %1 ist schreibgeschützt.").arg(native(place));
    case FailureCause::FolderMissing:
        return QStringLiteral("Der Ordner %1 existiert nicht.").arg(native(place));
    case FailureCause::FileInTheWayOfFolder:
        return QStringLiteral(
            "Der Ordner %1 kann nicht angelegt werden, weil eine Datei im Weg ist.")
            .arg(native(place));
    case FailureCause::FolderInTheWayOfFile:
        return QStringLiteral("An der Stelle der Datei %1 liegt ein Ordner.").arg(native(path));
    case FailureCause::FileInUse:
        return QStringLiteral("Die Datei %1 ist gerade von einem anderen Programm geöffnet, "
                              "etwa einem Virenscanner oder einem Programm, das Dateien "
                              "abgleicht. Bitte versuche es gleich noch einmal.")
            .arg(native(path));
    case FailureCause::FolderSharedWithOthers:
        return QStringLiteral("Auch andere Benutzer können in den Ordner %1 oder einen Ordner "
                              "auf dem Weg dorthin schreiben. Dort legt Zechbold keinen "
                              "Spielstand ab.")
            .arg(native(place));
    case FailureCause::LinkOutOfFolder:
        return QStringLiteral("Die Datei %1 ist ein Verweis aus ihrem Ordner hinaus. Dorthin "
                              "schreibt Zechbold nicht.")
            .arg(native(path));
    case FailureCause::Other:
        break;
    }
    return QStringLiteral("Beim Zugriff auf %1 ist ein Fehler aufgetreten (%2).")
        .arg(
            native(path), systemText.isEmpty() ? QStringLiteral("unbekannte Ursache") : systemText);
}

} // namespace zb::life
