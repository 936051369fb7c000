#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class QFile;

// The disk operations of the save files: reading, replacing a file by
// renaming a complete new one over it, appending with roll-back, and the
// save folder. A failure is a German sentence that says what went wrong,
// fit to be shown to the player; nothing on success.
namespace zb::life::savedisk {

using Failure = std::optional<QString>;

// The first bytes of a regular file, at most `limit`, and whether they are
// all of it. Anything that is not a regular file (a folder, a pipe that
// would block, a device) is not read at all.
struct Beginning {
    QByteArray bytes;
    bool complete = true;
};
std::optional<Beginning> readBeginning(const QString &path, qint64 limit);

// Opens `file` for reading if it is a regular file.
bool openForReading(QFile &file);

// Creates the folder, and any missing folder above it, when it is missing.
// Every folder made on the way is the user's alone.
Failure makeDirectory(const QString &directory);

// Replaces the file with `bytes` through a temporary file in the same
// folder, renamed over the old one only once it is complete: whatever
// happens on the way, the file holds either the old or the new bytes.
Failure replaceFile(const QString &directory, const QString &path, const QByteArray &bytes);

// Creates an empty file when nothing stands at `path`; whatever stands
// there already is left alone.
Failure createIfMissing(const QString &directory, const QString &path);

// Appends `bytes` to a regular file, creating it when missing. A write
// that fails leaves the file as it was, or no file where there was none.
Failure appendToFile(const QString &directory, const QString &path, const QByteArray &bytes);

// Removing a file that is already gone is no failure.
Failure removeFile(const QString &directory, const QString &path);

// The folder for the save files: $XDG_DATA_HOME/zechbold on Linux,
// ~/.local/share/zechbold when that is unset or relative; the application
// data folder on Windows (%APPDATA%\Zechbold). Empty when none is known.
QString defaultDirectory();

// Where the game kept the pet before it had a folder of its own: the root
// of the current drive, on Windows. Empty elsewhere.
QString oldDirectory();

// Copies the files `names` that lie in `from` into the new folder `to`,
// byte for byte, once: only while `to` does not exist. The files in `from`
// are never changed. The copies are gathered in a folder beside `to` that
// takes its name only once they are complete, so that a copy cut short is
// tried again at the next start. True when anything was copied.
bool copyOldSaves(const QString &from, const QString &to, const QStringList &names);

} // namespace zb::life::savedisk
