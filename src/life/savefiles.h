#pragma once

#include <QString>

#include <array>
#include <optional>

namespace zb::life {

// The outcome of a write: fine, or a German sentence that says what went
// wrong, fit to be shown to the player.
struct WriteResult {
    bool ok = true;
    QString error;
    explicit operator bool() const { return ok; }
    static WriteResult success() { return {}; }
    static WriteResult failure(QString why) { return {false, std::move(why)}; }
};

// The six items of the status file as texts: the clock's hours, minutes
// and seconds, then the levels of alcohol, nicotine and satiety.
using StatusItems = std::array<QString, 6>;

// The two save files: stat.sav (age and levels) and drobelk.sav (the
// name, one quoted line per birth, the first one counts). Their bytes are
// Windows-1252 with CR LF after every line, exactly as the game has always
// written them. Reading never trusts the files; writing never destroys the
// previous record before the new one is complete.
class SaveFiles {
public:
    // The files live in this directory, which is created when first
    // written to.
    explicit SaveFiles(QString directory);

    // $XDG_DATA_HOME/zechbold on Linux; the root of the current drive on
    // Windows.
    static QString defaultDirectory();

    const QString &directory() const { return m_directory; }
    QString statusPath() const;
    QString namePath() const;

    // The six items with the quotes of text items removed, unconverted;
    // nothing when the file is missing, unreadable or ends early.
    std::optional<StatusItems> readStatus() const;
    // The first item of the name file.
    std::optional<QString> readName() const;
    // A level item as a single-precision number: an optional minus, digits
    // with an optional fraction (or a period and digits), an optional
    // exponent; the period whatever the locale.
    static std::optional<float> convertLevel(const QString &item);

    // Replaces the status record with the clock texts and the levels.
    WriteResult writeStatus(const QString &hours, const QString &minutes, const QString &seconds,
                            float alcohol, float nicotine, float satiety);
    // Creates an empty status file when there is none; an existing one
    // keeps its bytes.
    WriteResult ensureStatusFile();
    // Appends one quoted name line.
    WriteResult appendName(const QString &name);
    // Deleting a file that is already gone is no error.
    WriteResult deleteStatusFile();
    WriteResult deleteNameFile();

private:
    QString m_directory;
};

} // namespace zb::life
