/*
 * Turns a failed file operation into a German sentence for the player. An error arrives as a code
 * with its kind, or as the system's wording, from which fromWording finds the code again. causeOf
 * then maps the code to a FailureCause through the table of its kind, and sentenceFor words that
 * cause. Failures the game detects itself have no code and enter at the second sentenceFor.
 * Nothing here keeps state between calls.
 */
#include "systemerror.h"

#include <QDir>

#include <cerrno>

namespace zb::life {

namespace {

// What each error the game tells apart means, as errno values on Linux
// and as the codes of the Windows API (winerror.h), which are spelled out
// so that they can be told on every system.
struct KnownError {
    long code;
    FailureCause cause;
};

// These codes are searched by causeOf and, outside Windows, tried by fromWording. An error that is
// not listed still gets a sentence through FailureCause::Other, but fromWording cannot recognise
// it.
constexpr KnownError errnoErrors[] = {
    { ENOSPC, FailureCause::DiskFull },
#ifdef EDQUOT
    { EDQUOT, FailureCause::DiskFull },
#endif
    { EACCES, FailureCause::NoPermission },
    { EPERM, FailureCause::NoPermission },
    { EROFS, FailureCause::WriteProtected },
    { ENOENT, FailureCause::FolderMissing },
    { ENOTDIR, FailureCause::FileInTheWayOfFolder },
    { EEXIST, FailureCause::FileInTheWayOfFolder },
    { EISDIR, FailureCause::FolderInTheWayOfFile },
};

// The same number can mean different things in the two tables: 32 is a file in use here, but a
// broken pipe as a Linux errno, which the other table does not list. A code must therefore keep
// its kind.
constexpr KnownError windowsErrors[] = {
    { 112, FailureCause::DiskFull }, // ERROR_DISK_FULL
    { 39, FailureCause::DiskFull }, // ERROR_HANDLE_DISK_FULL
    { 1295, FailureCause::DiskFull }, // ERROR_DISK_QUOTA_EXCEEDED
    { 5, FailureCause::NoPermission }, // ERROR_ACCESS_DENIED
    { 19, FailureCause::WriteProtected }, // ERROR_WRITE_PROTECT
    { 2, FailureCause::FolderMissing }, // ERROR_FILE_NOT_FOUND
    { 3, FailureCause::FolderMissing }, // ERROR_PATH_NOT_FOUND
    { 80, FailureCause::FileInTheWayOfFolder }, // ERROR_FILE_EXISTS
    { 183, FailureCause::FileInTheWayOfFolder }, // ERROR_ALREADY_EXISTS
    { 267, FailureCause::FileInTheWayOfFolder }, // ERROR_DIRECTORY
    { 32, FailureCause::FileInUse }, // ERROR_SHARING_VIOLATION
    { 33, FailureCause::FileInUse }, // ERROR_LOCK_VIOLATION
};

// The first match wins, so a code belongs in a table once. The array is taken by reference to keep
// its size, which lets both tables share this search.
template <size_t size> FailureCause causeIn(const KnownError (&known)[size], long code)
{
    for (const KnownError &error : known) {
        if (error.code == code)
            return error.cause;
    }
    return FailureCause::Other;
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

FailureCause causeOf(const SystemError &error)
{
    return error.kind == SystemError::Kind::Windows ? causeIn(windowsErrors, error.code)
                                                    : causeIn(errnoErrors, error.code);
}

// Works backwards by wording each known code with qt_error_string and comparing the results. This
// needs no fixed texts and follows the system's language, but the match is exact: a prefix or a
// changed character in `text` gives nothing.
std::optional<SystemError> SystemError::fromWording(const QString &text)
{
#ifdef Q_OS_WIN
    for (const KnownError &known : windowsErrors) {
        if (text == qt_error_string(int(known.code)))
            return fromWindows((unsigned long)known.code, text);
    }
#else
    for (const KnownError &known : errnoErrors) {
        if (text == qt_error_string(int(known.code)))
            return fromErrno(int(known.code), text);
    }
#endif
    return std::nullopt;
}

QString sentenceFor(const SystemError &error, const QString &place, const QString &path)
{
    return sentenceFor(causeOf(error), place, path, error.text);
}

// Causes about a folder or a permission name `place`, those about the file itself name `path`, and
// a full disk names neither. `systemText` is used for Other alone, so for the remaining causes it
// may be empty.
QString sentenceFor(
    FailureCause cause, const QString &place, const QString &path, const QString &systemText)
{
    // There is no default label, so a compiler that checks enum switches can point out a new cause
    // without a sentence. Other leaves the switch and shares the general sentence below.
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
    // Both values go into one arg call. With two chained calls, a path that contains "%2" would
    // have the system text put into it.
    return QStringLiteral("Beim Zugriff auf %1 ist ein Fehler aufgetreten (%2).")
        .arg(
            native(path), systemText.isEmpty() ? QStringLiteral("unbekannte Ursache") : systemText);
}

} // namespace zb::life
