#include "savefiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <vector>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

namespace zb::life {

namespace {

// Windows-1252 is ASCII and Latin-1 with characters of its own in 0x80 to
// 0x9F; the five bytes it leaves free there stand for the control
// characters of the same number, as Windows itself reads them. Built in
// rather than asked of the platform's converters, which would load a
// megabyte of conversion tables for these 32 characters.
constexpr char16_t windows1252High[32]
    = { 0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
          0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
          0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178 };

QChar fromWindows1252(char byte)
{
    const auto b = static_cast<unsigned char>(byte);
    return b >= 0x80 && b < 0xA0 ? QChar(windows1252High[b - 0x80]) : QChar(b);
}

// The byte for a UTF-16 unit, or nothing when Windows-1252 cannot hold it
// (surrogates included: no character beyond the first plane fits).
std::optional<char> toWindows1252(char16_t unit)
{
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
        return static_cast<char>(unit);
    for (int i = 0; i < 32; ++i)
        if (windows1252High[i] == unit)
            return static_cast<char>(0x80 + i);
    return std::nullopt;
}

QString decodeWindows1252(const QByteArray &bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    std::transform(bytes.cbegin(), bytes.cend(), text.begin(), fromWindows1252);
    return text;
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// ---- Items ----------------------------------------------------------------

// Where the item that starts at `from` ends: at the next comma or CR LF.
// Gives the position of the terminator and its length, or -1 at the end
// of the text.
std::pair<qsizetype, qsizetype> findItemEnd(const QString &text, qsizetype from)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        if (text[i] == u',')
            return { i, 1 };
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            return { i, 2 };
    }
    return { -1, 0 };
}

// ---- Numbers --------------------------------------------------------------

// Checks the form of a level item: an optional minus, digits with an
// optional period and fraction, or a period and digits, then an optional
// exponent. Gives the decimal exponent of the leading significant digit
// (saturated), which tells an overflow from an underflow; nothing when the
// form is wrong. All-zero mantissas give INT_MIN.
std::optional<long long> checkNumberForm(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto isDigit = [&](qsizetype at) { return at < n && text[at] >= u'0' && text[at] <= u'9'; };
    if (i < n && text[i] == u'-')
        ++i;
    long long leading = LLONG_MIN; // position of the first non-zero digit
    long long integerDigits = 0;
    qsizetype mantissaDigits = 0;
    while (isDigit(i)) {
        if (leading == LLONG_MIN && text[i] != u'0')
            leading = integerDigits;
        ++integerDigits;
        ++mantissaDigits;
        ++i;
    }
    if (i < n && text[i] == u'.') {
        ++i;
        long long fractionDigits = 0;
        while (isDigit(i)) {
            ++fractionDigits;
            if (leading == LLONG_MIN && text[i] != u'0')
                leading = integerDigits + fractionDigits - 1;
            ++mantissaDigits;
            ++i;
        }
    }
    if (mantissaDigits == 0)
        return std::nullopt;
    long long exponent = 0;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        bool negative = false;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            negative = text[i++] == u'-';
        if (!isDigit(i))
            return std::nullopt;
        constexpr long long cap = 1'000'000'000;
        while (isDigit(i)) {
            exponent = std::min(cap, exponent * 10 + (text[i].unicode() - u'0'));
            ++i;
        }
        if (negative)
            exponent = -exponent;
    }
    if (i != n)
        return std::nullopt;
    if (leading == LLONG_MIN)
        return INT_MIN;
    // A digit at position p (counted from the first) stands for
    // 10^(integerDigits - 1 - p + exponent).
    return integerDigits - 1 - leading + exponent;
}

// ---- Files ----------------------------------------------------------------

struct Beginning {
    QByteArray bytes;
    bool complete = true;
};

// The first bytes of a regular file, at most the read limit. Anything that
// is not a regular file (a directory, a pipe that would block, a device)
// is not read at all.
std::optional<Beginning> readBeginning(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    Beginning beginning;
    beginning.bytes = file.read(SaveFiles::readLimit + 1);
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    if (beginning.bytes.size() > SaveFiles::readLimit) {
        beginning.bytes.truncate(SaveFiles::readLimit);
        beginning.complete = false;
    }
    return beginning;
}

std::optional<ItemReader> itemReaderFor(const QString &path)
{
    const auto beginning = readBeginning(path);
    if (!beginning)
        return std::nullopt;
    auto text = SaveFiles::decode(beginning->bytes);
    if (!text)
        return std::nullopt;
    return ItemReader(std::move(*text), beginning->complete);
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The system error behind a failed operation. Qt words its error texts
// from the system's error number, so the text tells the number even when
// other calls have changed errno since; errno right after the failure is
// the fallback.
int causeOf(const QString &qtText, int errnoAfter)
{
    static const int known[] = {
        ENOSPC,
        EACCES,
        EPERM,
        EROFS,
        ENOENT,
        ENOTDIR,
        EISDIR,
        EEXIST,
#ifdef EDQUOT
        EDQUOT,
#endif
    };
    for (int code : known) {
        if (qtText == qt_error_string(code))
            return code;
    }
    return errnoAfter;
}

// Why a file operation on `path` failed, in German; `directory` is the
// folder whose permission or disk is meant.
QString reasonFor(int cause, const QString &directory, const QString &path, const QString &qtText)
{
    switch (cause) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return QStringLiteral("Der Datenträger ist voll.");
    case EACCES:
    case EPERM:
        return QStringLiteral("Keine Schreibberechtigung für %1.").arg(native(directory));
    case EROFS:
        return QStringLiteral("Der Datenträger mit %1 ist schreibgeschützt.")
            .arg(native(directory));
    case ENOENT:
        return QStringLiteral("Der Ordner %1 existiert nicht.").arg(native(directory));
    case ENOTDIR:
    case EEXIST:
        return QStringLiteral(
            "Der Ordner %1 kann nicht angelegt werden, weil eine Datei im Weg ist.")
            .arg(native(directory));
    case EISDIR:
        return QStringLiteral("An der Stelle der Datei %1 liegt ein Ordner.").arg(native(path));
    default:
        return QStringLiteral("Beim Zugriff auf %1 ist ein Fehler aufgetreten (%2).")
            .arg(native(path), qtText.isEmpty() ? QStringLiteral("unbekannte Ursache") : qtText);
    }
}

QString reasonFor(const QFileDevice &file, int errnoAfter, const QString &directory)
{
    const QString qtText = file.errorString();
    return reasonFor(causeOf(qtText, errnoAfter), directory, file.fileName(), qtText);
}

// Creates the save directory when it is missing; the reason when it cannot.
// Every folder made on the way is the user's alone (0700), as the XDG
// rules ask of data folders.
std::optional<QString> makeDirectory(const QString &directory)
{
    if (directory.isEmpty())
        return QStringLiteral("Es ist kein Ordner für den Spielstand bekannt: weder HOME noch "
                              "die Benutzerdatenbank nennen ein Home-Verzeichnis.");
    const QFileInfo info(directory);
    if (info.isDir())
        return std::nullopt;
    if (info.exists())
        return reasonFor(EEXIST, directory, directory, QString());
    QStringList missing;
    for (QString folder = QDir::cleanPath(info.absoluteFilePath());
         !QFileInfo::exists(folder) && !QFileInfo(folder).isSymLink();) {
        missing.prepend(folder);
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder)
            break;
        folder = parent;
    }
    for (const QString &folder : std::as_const(missing)) {
        errno = 0;
        if (QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            continue;
        const int cause = errno;
        if (QFileInfo(folder).isDir())
            continue; // made by someone else in the meantime
        // Permission and write protection belong to the folder that exists,
        // in which the missing one could not be made.
        const bool refused = cause == EACCES || cause == EPERM || cause == EROFS;
        const QString meant = refused ? QFileInfo(folder).absolutePath() : directory;
        return reasonFor(cause, meant, directory, qt_error_string(cause));
    }
    return std::nullopt;
}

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

WriteResult failure(const QString &what, const QString &why)
{
    return WriteResult::failure(what + QStringLiteral(": ") + why);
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

// Replaces the file with `bytes` through a temporary file in the same
// directory, renamed over the old one only once it is complete: whatever
// happens on the way, the file holds either the old or the new bytes.
WriteResult replaceFile(
    const QString &directory, const QString &path, const QByteArray &bytes, const QString &what)
{
    if (const auto why = makeDirectory(directory))
        return failure(what, *why);
    if (QFileInfo(path).isDir())
        return failure(what, reasonFor(EISDIR, directory, path, QString()));
    // A file made read-only is kept as it is even where its folder would
    // let a new one take its place; the player is sent to that file.
    if (const QFileInfo old(path);
        old.isFile() && !old.isWritable() && QFileInfo(directory).isWritable())
        return failure(what, reasonFor(EACCES, path, path, QString()));
    removeLeftovers(directory, QFileInfo(path).fileName());
    QSaveFile file(path);
    // Unbuffered, so that a full disk fails the write itself; a buffered
    // write would only fail when the file is closed, and the rename would
    // then still put an empty file in place of the old one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failure(what, reasonFor(file, errno, directory));
    if (!writeAll(file, bytes)) {
        const int cause = errno;
        const QString why = reasonFor(file, cause, directory);
        file.cancelWriting();
        return failure(what, why);
    }
    if (!file.commit())
        return failure(what, reasonFor(file, errno, directory));
    return WriteResult::success();
}

WriteResult removeFile(const QString &directory, const QString &path, const QString &what)
{
    QFile file(path);
    if (file.remove())
        return WriteResult::success();
    const int cause = errno;
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return WriteResult::success();
    return failure(what, reasonFor(file, cause, directory));
}

// The first item of a file, taken as its characters stream in, with the
// rules of ItemReader. However long the item, only its first `keep`
// characters are held, and reading stops as soon as they are known.
class FirstItem {
public:
    explicit FirstItem(qsizetype keep)
        : m_keep(keep)
    { }

    bool complete() const { return m_state == State::Complete; }

    void take(QStringView chars)
    {
        for (qsizetype i = 0; i < chars.size() && !complete(); ++i)
            take(chars[i]);
    }

    // At the end of the file: the item, or nothing when there was none.
    std::optional<QString> finish()
    {
        if (m_state == State::Blanks)
            return std::nullopt;
        if (m_state == State::Unquoted) {
            if (m_carriageReturn)
                keepUnquoted(u'\r');
            m_state = State::Complete;
        }
        // Trailing blanks go, unless more of the item follows them than is
        // kept.
        if (m_unquoted && !m_moreBeyond) {
            while (!m_item.isEmpty() && isBlank(m_item.back()))
                m_item.chop(1);
        }
        return m_item;
    }

private:
    enum class State { Blanks, Quoted, Unquoted, Complete };

    void take(QChar c)
    {
        switch (m_state) {
        case State::Blanks:
            if (isBlank(c))
                return;
            if (c == u'"') {
                m_state = m_keep > 0 ? State::Quoted : State::Complete;
                return;
            }
            m_state = State::Unquoted;
            m_unquoted = true;
            unquoted(c);
            return;
        case State::Quoted:
            if (c == u'"') {
                m_state = State::Complete;
                return;
            }
            m_item.append(c);
            if (m_item.size() >= m_keep)
                m_state = State::Complete;
            return;
        case State::Unquoted:
            unquoted(c);
            return;
        case State::Complete:
            return;
        }
    }

    // An unquoted item ends at a comma or at CR LF; a CR on its own is part
    // of it.
    void unquoted(QChar c)
    {
        if (m_carriageReturn) {
            m_carriageReturn = false;
            if (c == u'\n') {
                m_state = State::Complete;
                return;
            }
            keepUnquoted(u'\r');
            if (complete())
                return;
        }
        if (c == u',') {
            m_state = State::Complete;
        } else if (c == u'\r') {
            m_carriageReturn = true;
        } else {
            keepUnquoted(c);
        }
    }

    void keepUnquoted(QChar c)
    {
        if (m_item.size() < m_keep) {
            m_item.append(c);
        } else if (!isBlank(c)) {
            // The kept part is the item's beginning, blanks and all.
            m_moreBeyond = true;
            m_state = State::Complete;
        }
    }

    qsizetype m_keep;
    State m_state = State::Blanks;
    QString m_item;
    bool m_unquoted = false;
    bool m_carriageReturn = false;
    bool m_moreBeyond = false;
};

#ifndef Q_OS_WIN
// The user's home folder: $HOME when it is an absolute path, else the one
// the user's passwd entry names. Empty when neither does, rather than the
// root of the file system.
QString homeDirectory()
{
    const QString home = QFile::decodeName(qgetenv("HOME"));
    if (home.startsWith(u'/'))
        return home;
#ifdef Q_OS_UNIX
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry {};
    passwd *found = nullptr;
    while (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE)
        buffer.resize(buffer.size() * 2);
    if (found && found->pw_dir) {
        const QString passwdHome = QFile::decodeName(found->pw_dir);
        if (passwdHome.startsWith(u'/'))
            return passwdHome;
    }
#endif
    return QString();
}
#endif

const auto statusFileName = QStringLiteral("stat.sav");
const auto nameFileName = QStringLiteral("drobelk.sav");

} // namespace

// ---- ItemReader -------------------------------------------------------------

ItemReader::ItemReader(QString text, bool complete)
    : m_text(std::move(text))
    , m_complete(complete)
{ }

std::optional<QString> ItemReader::next()
{
    const qsizetype size = m_text.size();
    while (m_position < size && isBlank(m_text[m_position]))
        ++m_position;
    if (m_position >= size)
        return std::nullopt;

    if (m_text[m_position] == u'"') {
        const qsizetype close = m_text.indexOf(u'"', m_position + 1);
        if (close < 0) {
            if (!m_complete)
                return std::nullopt;
            QString item = m_text.sliced(m_position + 1);
            m_position = size;
            return item;
        }
        QString item = m_text.sliced(m_position + 1, close - m_position - 1);
        const auto [end, length] = findItemEnd(m_text, close + 1);
        m_position = end < 0 ? size : end + length;
        return item;
    }

    auto [end, length] = findItemEnd(m_text, m_position);
    if (end < 0) {
        if (!m_complete)
            return std::nullopt;
        end = size;
    }
    qsizetype last = end;
    while (last > m_position && isBlank(m_text[last - 1]))
        --last;
    QString item = m_text.sliced(m_position, last - m_position);
    m_position = end + length;
    return item;
}

// ---- SaveFiles --------------------------------------------------------------

SaveFiles::SaveFiles(QString directory)
    : m_directory(std::move(directory))
{ }

QString SaveFiles::defaultDirectory()
{
#ifdef Q_OS_WIN
    // The root of the drive the program runs on, where the game has always
    // kept its files.
    QDir dir = QDir::current();
    while (dir.cdUp()) { }
    return dir.absolutePath();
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

// Without a directory there are no files: never the working directory's.
QString SaveFiles::statusPath() const
{
    return m_directory.isEmpty() ? QString() : QDir(m_directory).filePath(statusFileName);
}

QString SaveFiles::namePath() const
{
    return m_directory.isEmpty() ? QString() : QDir(m_directory).filePath(nameFileName);
}

std::optional<StatusItems> SaveFiles::readStatus() const
{
    auto reader = itemReaderFor(statusPath());
    if (!reader)
        return std::nullopt;
    StatusItems items;
    for (QString &item : items) {
        auto next = reader->next();
        if (!next)
            return std::nullopt;
        item = std::move(*next);
    }
    return items;
}

std::optional<QString> SaveFiles::readName(qsizetype keep) const
{
    const QString path = namePath();
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return readFirstItem(file, keep);
}

std::optional<QString> SaveFiles::readFirstItem(QIODevice &device, qsizetype keep)
{
    FirstItem item(keep);
    while (!item.complete()) {
        const QByteArray bytes = device.read(readLimit);
        if (bytes.isEmpty()) {
            if (!device.atEnd())
                return std::nullopt;
            break;
        }
        item.take(decodeWindows1252(bytes));
    }
    return item.finish();
}

std::optional<float> SaveFiles::convertLevel(const QString &item)
{
    const auto magnitude = checkNumberForm(item);
    if (!magnitude)
        return std::nullopt;
    // The form is plain ASCII now, so the Latin-1 bytes are the text.
    const QByteArray ascii = item.toLatin1();
    float value = 0;
    const auto [end, error] = std::from_chars(
        ascii.constData(), ascii.constData() + ascii.size(), value, std::chars_format::general);
    if (end != ascii.constData() + ascii.size())
        return std::nullopt;
    if (error == std::errc::result_out_of_range) {
        // Too small for a single-precision number rounds to zero; too
        // large is no level at all.
        if (*magnitude >= 0)
            return std::nullopt;
        return ascii.startsWith('-') ? -0.0f : 0.0f;
    }
    if (error != std::errc() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<QString> SaveFiles::decode(const QByteArray &bytes)
{
    return decodeWindows1252(bytes);
}

std::optional<QByteArray> SaveFiles::encode(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        // A character Windows-1252 cannot hold becomes one "?", also when
        // it takes two units; a genuine control byte stays as it is.
        if (const auto byte = toWindows1252(unit)) {
            bytes += *byte;
            continue;
        }
        bytes += '?';
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
    }
    return bytes;
}

std::optional<QByteArray> SaveFiles::textItemLine(const QString &text)
{
    auto bytes = encode(text);
    if (!bytes)
        return std::nullopt;
    return '"' + *bytes + "\"\r\n";
}

QString SaveFiles::formatLevel(float value)
{
    // The shortest digits that read back as this very float, never a
    // locale's separator; to_chars picks the exponent form only where it
    // is shorter (1e-07), and convertLevel accepts that form.
    char digits[32];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    return QString::fromLatin1(digits, result.ptr - digits);
}

WriteResult SaveFiles::writeStatus(const QString &hours, const QString &minutes,
    const QString &seconds, float alcohol, float nicotine, float satiety)
{
    const QString what = QStringLiteral("Der Spielstand konnte nicht gespeichert werden");
    QByteArray record;
    for (const QString *text : { &hours, &minutes, &seconds }) {
        const auto line = textItemLine(*text);
        if (!line)
            return failure(what, QStringLiteral("Die Zeichenkodierung Windows-1252 fehlt."));
        record += *line;
    }
    for (float level : { alcohol, nicotine, satiety }) {
        if (!std::isfinite(level))
            return failure(what, QStringLiteral("Ein Wert ist keine Zahl."));
        record += formatLevel(level).toLatin1() + "\r\n";
    }
    return replaceFile(m_directory, statusPath(), record, what);
}

WriteResult SaveFiles::ensureStatusFile()
{
    const QString what = QStringLiteral("Die Spielstanddatei konnte nicht angelegt werden");
    const QString path = statusPath();
    const QFileInfo info(path);
    if (info.isDir())
        return failure(what, reasonFor(EISDIR, m_directory, path, QString()));
    // Whatever stands there already is left alone: the next save replaces
    // it, and reading refuses what is no regular file.
    if (info.exists())
        return WriteResult::success();
    if (const auto why = makeDirectory(m_directory))
        return failure(what, *why);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return failure(what, reasonFor(file, errno, m_directory));
    return WriteResult::success();
}

WriteResult SaveFiles::appendName(const QString &name)
{
    const QString what = QStringLiteral("Der Name konnte nicht gespeichert werden");
    const auto line = textItemLine(name);
    if (!line)
        return failure(what, QStringLiteral("Die Zeichenkodierung Windows-1252 fehlt."));
    if (const auto why = makeDirectory(m_directory))
        return failure(what, *why);
    const QString path = namePath();
    const QFileInfo info(path);
    if (info.isDir())
        return failure(what, reasonFor(EISDIR, m_directory, path, QString()));
    const bool existed = info.exists();
    // A pipe or a device would make the open wait or write elsewhere.
    if (existed && !info.isFile())
        return failure(what,
            QStringLiteral("An der Stelle der Datei %1 liegt keine gewöhnliche Datei.")
                .arg(native(path)));
    QFile file(path);
    // Unbuffered and in one write, so that a failure is seen here and not
    // at close, when it could no longer be undone.
    // An existing file is written to itself; a new one needs the folder.
    const QString place = existed ? path : m_directory;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return failure(what, reasonFor(file, errno, place));
    const qint64 oldSize = file.size();
    if (!writeAll(file, *line)) {
        const QString why = reasonFor(file, errno, place);
        // No half line may stay behind: the next name would be glued to it.
        file.resize(oldSize);
        file.close();
        if (!existed)
            file.remove();
        return failure(what, why);
    }
    return WriteResult::success();
}

WriteResult SaveFiles::deleteStatusFile()
{
    return removeFile(
        m_directory, statusPath(), QStringLiteral("Der Spielstand konnte nicht gelöscht werden"));
}

WriteResult SaveFiles::deleteNameFile()
{
    return removeFile(
        m_directory, namePath(), QStringLiteral("Der Name konnte nicht gelöscht werden"));
}

} // namespace zb::life
