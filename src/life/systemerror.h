#pragma once

#include <QString>

#include <optional>

namespace zb::life {

// A failed system call as the system reported it: an errno value on Linux,
// a Windows error code on Windows, and the system's own wording of it.
struct SystemError {
    enum class Kind { Errno, Windows };
    Kind kind = Kind::Errno;
    long code = 0;
    QString text;

    static SystemError fromErrno(int code, QString text = {})
    {
        return { Kind::Errno, code, std::move(text) };
    }
    static SystemError fromWindows(unsigned long code, QString text = {})
    {
        return { Kind::Windows, long(code), std::move(text) };
    }
    // The error of this platform that the system words as `text`, among
    // those the game tells apart. Qt keeps no code of a failed file
    // operation, only the system's wording of it, made from the code.
    static std::optional<SystemError> fromWording(const QString &text);
};

// What a failure means for the player, whatever the system calls it.
enum class FailureCause {
    DiskFull,
    NoPermission,
    WriteProtected,
    FolderMissing,
    FileInTheWayOfFolder,
    FolderInTheWayOfFile,
    FileInUse,
    // Found by the game itself, before it writes.
    FolderSharedWithOthers,
    LinkOutOfFolder,
    Other,
};

FailureCause causeOf(const SystemError &error);

// The German sentence for a failure on `path`; `place` is the file or the
// folder that refuses, as the operation knows it. A cause the game found
// out for itself has no system text.
QString sentenceFor(const SystemError &error, const QString &place, const QString &path);
QString sentenceFor(FailureCause cause, const QString &place, const QString &path,
    const QString &systemText = QString());

} // namespace zb::life
