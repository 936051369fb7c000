#pragma once

#include "savetext.h"

#include <QString>

#include <optional>

namespace zb::life {

// The outcome of a write: fine, or a German sentence that says what went
// wrong, fit to be shown to the player.
struct [[nodiscard]] WriteResult {
    bool ok = true;
    QString error;
    explicit operator bool() const { return ok; }
    static WriteResult success() { return {}; }
    static WriteResult failure(QString why) { return { false, std::move(why) }; }
};

using savetext::StatusItems;

// The two save files: stat.sav (age and levels) and drobelk.sav (the
// name, one quoted line per birth, the first one counts), in their text
// form (savetext) on the disk (savedisk). Reading never trusts the files;
// writing never destroys the previous record before the new one is
// complete.
class SaveFiles {
public:
    // The files live in this directory, which is created when first
    // written to.
    explicit SaveFiles(QString directory);

    // Where the game keeps them for this user (savedisk::defaultDirectory).
    // Empty when no folder is known: then nothing is read and every write
    // says so.
    static QString defaultDirectory();

    const QString &directory() const { return m_directory; }
    // The directory, made when it is missing, for what lies beside the pet
    // while a game runs on it: empty when it cannot be made, or when others
    // can write it (savedisk::othersCanWrite).
    QString privateDirectory() const;
    QString statusPath() const;
    QString namePath() const;

    // Continues a pet that an older version of the game left where it kept
    // its files (savedisk::oldDirectory): the files are copied into this
    // directory once, when it does not exist yet. True when anything was
    // copied.
    bool takeOverOldSaves() const;

    // The six items with the quotes of text items removed, unconverted;
    // nothing when the file is missing, unreadable or ends early.
    std::optional<StatusItems> readStatus() const;
    // The first item of the name file, however long, of which at most
    // `keep` characters are read.
    std::optional<QString> readName(qsizetype keep) const;

    // Replaces the status record with the clock texts and the levels.
    WriteResult writeStatus(const QString &hours, const QString &minutes, const QString &seconds,
        float alcohol, float nicotine, float satiety);
    // Creates an empty status file when there is none; an existing one
    // keeps its bytes.
    WriteResult ensureStatusFile();
    // Appends one quoted name line.
    WriteResult appendName(const QString &name);
    // Why the name file cannot keep a name as it is, in German; nothing
    // when it reads back as the very name.
    static std::optional<QString> whyNameCannotBeKept(const QString &name);
    // Deleting a file that is already gone is no error.
    WriteResult deleteStatusFile();
    WriteResult deleteNameFile();

private:
    QString m_directory;
};

} // namespace zb::life
