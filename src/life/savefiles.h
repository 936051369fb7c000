#pragma once

#include <QByteArray>
#include <QIODevice>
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
    static WriteResult failure(QString why) { return { false, std::move(why) }; }
};

// The six items of the status file as texts: the clock's hours, minutes
// and seconds, then the levels of alcohol, nicotine and satiety.
using StatusItems = std::array<QString, 6>;

// Reads the items of a save file one after the other from its decoded
// text. Blanks in front of an item are skipped. An item that begins with a
// double quote is the text up to the next double quote; the rest of its
// line up to the next comma or line end is skipped. Any other item is the
// text up to the next comma or line end, without trailing blanks. A line
// end is CR LF; the comma or line end that ends an item is consumed.
class ItemReader {
public:
    // `complete` says whether the text is the whole file or only its
    // beginning. In a beginning, an item that runs into the end of the text
    // is refused, because where it really ends is unknown.
    explicit ItemReader(QString text, bool complete = true);

    // The next item; nothing when no characters are left.
    std::optional<QString> next();

private:
    QString m_text;
    qsizetype m_position = 0;
    bool m_complete;
};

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

    // $XDG_DATA_HOME/zechbold on Linux, ~/.local/share/zechbold when that
    // is unset or relative; the root of the current drive on Windows. Empty
    // when no home folder is known: then nothing is read and every write
    // says so.
    static QString defaultDirectory();

    const QString &directory() const { return m_directory; }
    QString statusPath() const;
    QString namePath() const;

    // The six items with the quotes of text items removed, unconverted;
    // nothing when the file is missing, unreadable or ends early.
    std::optional<StatusItems> readStatus() const;
    // The first item of the name file, however long, of which at most
    // `keep` characters are read.
    std::optional<QString> readName(qsizetype keep) const;
    // The first item of what the device holds, read as it streams in: at
    // most `keep` characters of it are kept, and no more of the device is
    // read than needed to know them.
    static std::optional<QString> readFirstItem(QIODevice &device, qsizetype keep);
    // A level item as a single-precision number: an optional minus, digits
    // with an optional fraction (or a period and digits), an optional
    // exponent; the period whatever the locale.
    static std::optional<float> convertLevel(const QString &item);

    // The text form of the files without the disk. Windows-1252 bytes in
    // both directions; a character that Windows-1252 cannot hold is written
    // as "?". The encoding is built in, so both always give a result.
    static std::optional<QString> decode(const QByteArray &bytes);
    static std::optional<QByteArray> encode(const QString &text);
    // One line holding a text item: the text in double quotes, unescaped,
    // then CR LF.
    static std::optional<QByteArray> textItemLine(const QString &text);
    // A level as the shortest decimal text that converts back to the very
    // same single-precision value, with the period whatever the locale:
    // 2.25, 50, 1e-07. Gauge values are always finite.
    static QString formatLevel(float value);

    // Reading the status file looks at no more than the first this many
    // bytes; the name file is read in pieces of this size.
    static constexpr qint64 readLimit = 64 * 1024;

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
