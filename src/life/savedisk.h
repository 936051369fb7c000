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

// Whether another user could put something into the folder, or swap a
// folder on the way to it: one that others can write, or one that belongs
// to another user. Such a folder would let them plant a link that the next
// write follows into one of the player's own files, so the game keeps
// nothing there. A folder missing from the way counts as the user's: the
// game makes it so. Links on the way are followed and judged where they
// lead and where they lie. On Windows, whose folders under the profile
// belong to the user, only the way itself is checked to exist.
Failure othersCanWrite(const QString &directory);

// The writes below make the folder when it is missing, refuse a folder
// that others can write (othersCanWrite) and a file that is a link to a
// place outside its folder.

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

// The folder for the renderings the game keeps to start quicker, which are
// no part of the pet: $XDG_CACHE_HOME/zechbold/renderings on Linux,
// ~/.cache/zechbold/renderings when that is unset or relative;
// %LOCALAPPDATA%\cache\zechbold\renderings on Windows. Empty when none is
// known.
QString renderingsDirectory();

// The folder, made when it is missing, when only this user can write it
// (othersCanWrite); empty when it cannot be made or others can write it.
QString privateFolder(const QString &directory);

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
