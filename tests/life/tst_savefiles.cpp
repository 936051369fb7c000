// The save files stat.sav and drobelk.sav: their bytes, how they are read,
// the level conversion, and how writes report what goes wrong.
#include "filebytes.h"
#include "life/savefiles.h"
#include "ui/form3.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using zb::life::ItemReader;
using zb::life::SaveFiles;
using zb::life::StatusItems;

using zb::testing::bytesOf;
using zb::testing::writeBytes;

namespace {

// As much of a name as the start-up reads: what the name box takes.
constexpr qsizetype keep = zb::ui::Form3::nameLength;

QByteArray hex(const char *digits)
{
    return QByteArray::fromHex(digits);
}

QStringList listOf(const StatusItems &items)
{
    return QStringList(items.begin(), items.end());
}

bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Everything in a folder, with bytes and modification times, to show that
// an operation changed nothing.
using Snapshot = std::map<QString, std::pair<QByteArray, QDateTime>>;
Snapshot snapshot(const QString &directory)
{
    Snapshot result;
    const auto entries = QDir(directory).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &info : entries) {
        result[info.fileName()] = { info.isFile() ? bytesOf(info.filePath()) : QByteArray("<dir>"),
            info.lastModified() };
    }
    return result;
}

const QByteArray exampleRecord = hex("223030220d0a"
                                     "2235220d0a"
                                     "223432220d0a"
                                     "322e32350d0a"
                                     "35300d0a"
                                     "35350d0a");

#ifdef Q_OS_UNIX
// The home folder the passwd database gives the user, if any.
std::optional<QString> homeOfPasswdEntry()
{
    const passwd *entry = ::getpwuid(::getuid());
    if (!entry || !entry->pw_dir || entry->pw_dir[0] != '/')
        return std::nullopt;
    return QDir::cleanPath(QFile::decodeName(entry->pw_dir));
}
#endif

// Runs `task` with environment variables set (or unset, for nothing),
// and puts them back as they were.
template <class Task>
auto withEnvironment(const std::map<QByteArray, std::optional<QString>> &variables, Task task)
{
    std::map<QByteArray, std::optional<QByteArray>> old;
    for (const auto &[name, value] : variables) {
        old[name] = qEnvironmentVariableIsSet(name.constData())
            ? std::optional(qgetenv(name.constData()))
            : std::nullopt;
        if (value)
            qputenv(name.constData(), QFile::encodeName(*value));
        else
            qunsetenv(name.constData());
    }
    auto result = task();
    for (const auto &[name, value] : old) {
        if (value)
            qputenv(name.constData(), *value);
        else
            qunsetenv(name.constData());
    }
    return result;
}

// A file of `size` bytes of `filler` after `head`, for files larger than
// anything reading looks at.
QByteArray huge(const QByteArray &head, char filler, qsizetype size)
{
    return head + QByteArray(size - head.size(), filler);
}

} // namespace

class TestSaveFiles : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_folder;
    int m_count = 0;

    SaveFiles files() const { return SaveFiles(m_folder); }

private slots:
    void init()
    {
        QLocale::setDefault(QLocale::c());
        QVERIFY(m_dir.isValid());
        m_folder = m_dir.filePath(QString::number(++m_count));
        QVERIFY(QDir().mkpath(m_folder));
    }
    void cleanup() { QDir(m_folder).removeRecursively(); }

    // ---- The text form ------------------------------------------------

    void windows1252IsTheEncodingInBothDirections()
    {
        QCOMPARE(SaveFiles::encode(QStringLiteral("€“é")), hex("8093e9"));
        QCOMPARE(SaveFiles::decode(hex("8093e9")), QStringLiteral("€“é"));
        QCOMPARE(SaveFiles::encode(QStringLiteral("üßÄ")), hex("fcdfc4"));
        QCOMPARE(SaveFiles::decode(hex("8a9c9f99")), QStringLiteral("ŠœŸ™"));
        // The five bytes Windows-1252 leaves free are the control
        // characters of the same number, as Windows reads them.
        QCOMPARE(SaveFiles::decode(hex("818d8f909d")),
            QStringView(u"\u0081\u008d\u008f\u0090\u009d").toString());
        // Every byte stands for one character and comes back as itself.
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        const auto text = SaveFiles::decode(all);
        QVERIFY(text);
        QCOMPARE(text->size(), 256);
        QCOMPARE(SaveFiles::encode(*text), all);
    }

    void aCharacterWindows1252CannotHoldIsWrittenAsAQuestionMark_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("a Latin letter beyond Latin-1") << QStringLiteral("Ā") << hex("3f");
        QTest::newRow("an emoji is one character") << QStringLiteral("a😀b") << hex("613f62");
        QTest::newRow("a lone surrogate at the end")
            << QStringLiteral("a") + QChar(0xd800) << hex("613f");
        QTest::newRow("a lone surrogate inside")
            << QChar(0xdc00) + QStringLiteral("a") << hex("3f61");
        QTest::newRow("a real control byte stays")
            << QStringLiteral("\x1a") + QStringLiteral("Ω") << hex("1a3f");
        QTest::newRow("mixed with holdable ones") << QStringLiteral("Zoë→€") << hex("5a6feb3f80");
    }
    void aCharacterWindows1252CannotHoldIsWrittenAsAQuestionMark()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(SaveFiles::encode(text), bytes);
    }

    void theStatusRecordIsWrittenByteForByte_data()
    {
        QTest::addColumn<QStringList>("clock");
        QTest::addColumn<float>("alcohol");
        QTest::addColumn<float>("nicotine");
        QTest::addColumn<float>("satiety");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("the 31-byte example")
            << QStringList { "00", "5", "42" } << 2.25f << 50.f << 55.f << exampleRecord;
        QTest::newRow("range ends") << QStringList { "0", "0", "0" } << 0.f << 100.f << 4.f
                                    << QByteArray("\"0\"\r\n\"0\"\r\n\"0\"\r\n0\r\n100\r\n4\r\n");
        QTest::newRow("a level without a short decimal form")
            << QStringList { "1", "59", "59" } << 0.1999998540f << 49.9f << 0.1f
            << QByteArray("\"1\"\r\n\"59\"\r\n\"59\"\r\n0.19999985\r\n49.9\r\n0.1\r\n");
        QTest::newRow("a tiny level in exponent form")
            << QStringList { "", "", "" } << 1e-7f << 1.8f << 99.75f
            << QByteArray("\"\"\r\n\"\"\r\n\"\"\r\n1e-07\r\n1.8\r\n99.75\r\n");
        QTest::newRow("clock texts as they stand, commas and all")
            << QStringList { "1,5", "ü", "Ω" } << 2.f << 50.f << 50.f
            << QByteArray("\"1,5\"\r\n\"\xfc\"\r\n\"?\"\r\n2\r\n50\r\n50\r\n");
    }
    void theStatusRecordIsWrittenByteForByte()
    {
        QFETCH(QStringList, clock);
        QFETCH(float, alcohol);
        QFETCH(float, nicotine);
        QFETCH(float, satiety);
        QFETCH(QByteArray, bytes);
        SaveFiles saves = files();
        const auto result
            = saves.writeStatus(clock[0], clock[1], clock[2], alcohol, nicotine, satiety);
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(bytesOf(saves.statusPath()), bytes);
        QCOMPARE(QFileInfo(saves.statusPath()).fileName(), QStringLiteral("stat.sav"));
    }

    void aGermanLocaleStillWritesThePeriod()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(QLocale().toString(2.25), QStringLiteral("2,25"));
        SaveFiles saves = files();
        QVERIFY(saves.writeStatus("00", "5", "42", 2.25f, 50.f, 55.f));
        QCOMPARE(bytesOf(saves.statusPath()), exampleRecord);
        QCOMPARE(SaveFiles::convertLevel("2.25"), std::optional<float>(2.25f));
        QCOMPARE(SaveFiles::convertLevel("2,25"), std::nullopt);
    }

    void aNameIsAppendedAsOneQuotedLine_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("Rex") << QStringLiteral("Rex") << hex("22526578220d0a");
        QTest::newRow("empty") << QString() << hex("22220d0a");
        QTest::newRow("umlauts, one byte each") << QStringLiteral("Müß") << hex("224dfcdf220d0a");
        QTest::newRow("a comma") << QStringLiteral("a,b") << hex("22612c62220d0a");
        QTest::newRow("a double quote, not escaped")
            << QStringLiteral("a\"b") << hex("22612262220d0a");
        QTest::newRow("the untouched box text")
            << QStringLiteral("< Name >") << QByteArray("\"< Name >\"\r\n");
    }
    void aNameIsAppendedAsOneQuotedLine()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        SaveFiles saves = files();
        QVERIFY(saves.appendName(name));
        QCOMPARE(bytesOf(saves.namePath()), bytes);
        QCOMPARE(QFileInfo(saves.namePath()).fileName(), QStringLiteral("drobelk.sav"));
        // A second birth goes after it.
        QVERIFY(saves.appendName(QStringLiteral("Rex")));
        QCOMPARE(bytesOf(saves.namePath()), bytes + "\"Rex\"\r\n");
    }

    void aNameReadsBackAsTheFileHoldsIt_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("read");
        QTest::newRow("Rex") << QStringLiteral("Rex") << QStringLiteral("Rex");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("a comma inside the quotes reads whole")
            << QStringLiteral("Rex, der Zweite") << QStringLiteral("Rex, der Zweite");
        QTest::newRow("a double quote cuts the name")
            << QStringLiteral("Re\"x, der \"Zweite\"") << QStringLiteral("Re");
        QTest::newRow("umlauts and the euro")
            << QStringLiteral("Jürgen € ß") << QStringLiteral("Jürgen € ß");
        QTest::newRow("blanks stay inside the quotes")
            << QStringLiteral("  Rex  ") << QStringLiteral("  Rex  ");
        QTest::newRow("what the encoding cannot hold")
            << QStringLiteral("Ωmega") << QStringLiteral("?mega");
    }
    void aNameReadsBackAsTheFileHoldsIt()
    {
        QFETCH(QString, written);
        QFETCH(QString, read);
        SaveFiles saves = files();
        QVERIFY(saves.appendName(written));
        QVERIFY(saves.appendName(QStringLiteral("Later")));
        QCOMPARE(saves.readName(keep), read);
    }

    // ---- Reading --------------------------------------------------------

    void theStatusFileIsReadItemByItem_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("items"); // empty: reading fails
        const QStringList example { "00", "5", "42", "2.25", "50", "55" };
        QTest::newRow("the example, leading zeros kept") << exampleRecord << example;
        QTest::newRow("seven lines give the first six") << exampleRecord + "\"x\"\r\n" << example;
        QTest::newRow("five lines fail")
            << exampleRecord.left(exampleRecord.lastIndexOf("55")) << QStringList();
        QTest::newRow("empty fails") << QByteArray() << QStringList();
        QTest::newRow("one line with commas")
            << QByteArray("\"00\",\"5\",\"42\",2.25,50,55\r\n") << example;
        QTest::newRow("the last line without its line end") << exampleRecord.chopped(2) << example;
        QTest::newRow("blanks before items are skipped")
            << QByteArray("  \"00\"\r\n\t\"5\"\r\n \"42\"\r\n   2.25\r\n 50\r\n\t55\r\n")
            << example;
        QTest::newRow("trailing blanks of unquoted items go")
            << QByteArray("00  \r\n5\t\r\n42 ,2.25 \t,50 \r\n55   \r\n") << example;
        QTest::newRow("the rest of a quoted item's line is skipped")
            << QByteArray("\"00\" junk\r\n\"5\"x,\"42\"\"\r\n2.25\r\n50\r\n55\r\n") << example;
        QTest::newRow("blanks inside quotes stay")
            << QByteArray("\" 0 \"\r\n\"\"\r\n\"a,b\"\r\n1\r\n2\r\n3\r\n")
            << QStringList { " 0 ", "", "a,b", "1", "2", "3" };
        QTest::newRow("an empty line is an empty item") << QByteArray(
            "\r\n,\r\n1\r\n2\r\n3\r\n4\r\n") << QStringList { "", "", "", "1", "2", "3" };
        QTest::newRow("a lone CR or LF does not end an item")
            << QByteArray("a\nb\r\nc\rd\r\n1\r\n2\r\n3\r\n4\r\n")
            << QStringList { "a\nb", "c\rd", "1", "2", "3", "4" };
        QTest::newRow("a quote left open runs to the end") << QByteArray(
            "1,2,3,4,5,\"six\r\nseven") << QStringList { "1", "2", "3", "4", "5", "six\r\nseven" };
        QTest::newRow("only blanks after five items fail")
            << QByteArray("1,2,3,4,5,   ") << QStringList();
        QTest::newRow("a record followed by far more than is read")
            << huge(exampleRecord, 'x', 300 * 1024) << example;
        QTest::newRow("an item up to the limit of what is read")
            << huge(exampleRecord.chopped(4) + "5", '5', SaveFiles::readLimit - 2) + "\r\n"
            << QStringList { "00", "5", "42", "2.25", "50",
                   QString(SaveFiles::readLimit - 29, u'5') };
        QTest::newRow("the sixth item runs past the limit")
            << huge(exampleRecord.chopped(4) + "5", '5', SaveFiles::readLimit + 10) + "\r\n"
            << QStringList();
        QTest::newRow("a huge first line") << huge("\"", 'a', 1 << 20) << QStringList();
    }
    void theStatusFileIsReadItemByItem()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, items);
        SaveFiles saves = files();
        writeBytes(saves.statusPath(), bytes);
        const auto read = saves.readStatus();
        if (items.isEmpty()) {
            QCOMPARE(read, std::nullopt);
        } else {
            QVERIFY(read);
            QCOMPARE(listOf(*read), items);
        }
    }

    void theNameIsTheFirstItem_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<std::optional<QString>>("name");
        QTest::newRow("Rex") << hex("22526578220d0a") << std::optional<QString>("Rex");
        QTest::newRow("three births read the first")
            << QByteArray("\"Anna\"\r\n\"Bert\"\r\n\"Carl\"\r\n") << std::optional<QString>("Anna");
        QTest::newRow("umlaut bytes") << hex("224dfcdf220d0a") << std::optional<QString>("Müß");
        QTest::newRow("an empty name") << hex("22220d0a") << std::optional<QString>("");
        QTest::newRow("unquoted") << QByteArray("Rex der Erste  \r\n")
                                  << std::optional<QString>("Rex der Erste");
        QTest::newRow("a name followed by far more than is read")
            << huge("\"Rex\"\r\n", '"', 200 * 1024) << std::optional<QString>("Rex");
        QTest::newRow("an empty file holds no item") << QByteArray() << std::optional<QString>();
        QTest::newRow("blanks only hold no item")
            << QByteArray("  \t ") << std::optional<QString>();
        QTest::newRow("a name longer than a piece of reading keeps what the box takes")
            << huge("\"", 'a', SaveFiles::readLimit + 5) + "\"\r\n"
            << std::optional<QString>(QString(keep, u'a'));
        QTest::newRow("a huge unquoted name too")
            << huge(" ", 'b', 5 << 20) << std::optional<QString>(QString(keep, u'b'));
        QTest::newRow("a name as long as the box takes") << '"' + QByteArray(keep, 'c')
                + "\"\r\n\"Bert\"\r\n" << std::optional<QString>(QString(keep, u'c'));
    }
    void theNameIsTheFirstItem()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(std::optional<QString>, name);
        SaveFiles saves = files();
        writeBytes(saves.namePath(), bytes);
        QCOMPARE(saves.readName(keep), name);
    }

    // The name is read as it streams in, in pieces: an item's end may lie
    // in a later piece than its beginning, even between CR and LF, and at
    // most `keep` characters are held.
    void theFirstItemIsReadWhateverItsLength_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("keep");
        QTest::addColumn<std::optional<QString>>("item");
        const qsizetype piece = SaveFiles::readLimit;
        auto text = [](qsizetype size, char c) { return std::optional(QString(size, QChar(c))); };
        QTest::newRow("quoted, cut to keep")
            << QByteArray("\"Rexiander\"\r\n") << 3 << std::optional<QString>("Rex");
        QTest::newRow("unquoted, cut to keep, the blanks inside stay")
            << QByteArray("Re  x\r\n") << 4 << std::optional<QString>("Re  ");
        QTest::newRow("unquoted, trailing blanks beyond keep go")
            << QByteArray("Re     \r\n") << 4 << std::optional<QString>("Re");
        QTest::newRow("nothing kept of an item")
            << QByteArray("\"Rex\"") << 0 << std::optional<QString>("");
        QTest::newRow("nothing kept, no item")
            << QByteArray("   ") << 0 << std::optional<QString>();
        QTest::newRow("CR LF split between two pieces")
            << QByteArray(piece - 1, 'a') + "\r\nb" << int(piece + 10) << text(piece - 1, 'a');
        QTest::newRow("a CR without LF at a piece's end") << QByteArray(piece - 1, 'a')
                + "\rb\r\n" << int(piece + 10) << std::optional(QString(piece - 1, u'a') + "\rb");
        QTest::newRow("a comma in the second piece")
            << QByteArray(piece + 5, 'a') + ",b" << int(piece + 10) << text(piece + 5, 'a');
        QTest::newRow("blanks up to a piece's end, then the name")
            << QByteArray(piece, ' ') + "\"Rex\"" << 10 << std::optional<QString>("Rex");
        QTest::newRow("blanks over the pieces after the kept part go") << QByteArray("ab")
                + QByteArray(3 * piece, ' ') + "\r\n" << 5 << std::optional<QString>("ab");
        QTest::newRow("a quote left open runs to the end")
            << QByteArray("\"Rex\r\nBert") << 100 << std::optional<QString>("Rex\r\nBert");
        QTest::newRow("a lone CR at the end")
            << QByteArray("Rex\r") << 100 << std::optional<QString>("Rex\r");
    }
    void theFirstItemIsReadWhateverItsLength()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, keep);
        QFETCH(std::optional<QString>, item);
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QCOMPARE(SaveFiles::readFirstItem(buffer, keep), item);
        // Agrees with the reader of whole files, which holds everything.
        const auto first = ItemReader(*SaveFiles::decode(bytes)).next();
        QCOMPARE(first ? std::optional(first->left(keep)) : std::nullopt, item);
    }

    // Reading stops once the kept part of the name is known: a name file
    // larger than memory is no trouble.
    void readingTheNameStopsOnceItIsKnown()
    {
        QByteArray bytes = "\"" + QByteArray(10 * SaveFiles::readLimit, 'n');
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QCOMPARE(SaveFiles::readFirstItem(buffer, 100), QString(100, u'n'));
        QCOMPARE(buffer.pos(), SaveFiles::readLimit);
    }

    void theItemReaderRefusesItemsCutByTheEndOfABeginning_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("whole");
        QTest::addColumn<QStringList>("beginning");
        QTest::newRow("an unquoted item without its end")
            << QStringLiteral("a,b,c") << QStringList { "a", "b", "c" } << QStringList { "a", "b" };
        QTest::newRow("a CR whose LF is cut off")
            << QStringLiteral("a\r\nb\r") << QStringList { "a", "b\r" } << QStringList { "a" };
        QTest::newRow("an open quote")
            << QStringLiteral("\"a\"\r\n\"b") << QStringList { "a", "b" } << QStringList { "a" };
        QTest::newRow("a closed quote whose line is cut")
            << QStringLiteral("\"a\" rest") << QStringList { "a" } << QStringList { "a" };
    }
    void theItemReaderRefusesItemsCutByTheEndOfABeginning()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, whole);
        QFETCH(QStringList, beginning);
        for (bool complete : { true, false }) {
            ItemReader reader(text, complete);
            QStringList items;
            while (auto item = reader.next())
                items << *item;
            QCOMPARE(items, complete ? whole : beginning);
        }
    }

    // Whatever lies where a save file should be, reading gives nothing (or,
    // for a level that is no number, its conversion fails) and leaves the
    // folder as it was.
    void aDamagedFileIsRefusedAndLeftAlone_data()
    {
        QTest::addColumn<QString>("file"); // "status" or "name"
        QTest::addColumn<QString>("kind"); // "bytes", "missing", "directory", "pipe"
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<bool>("levelsConvert");

        QByteArray garbage;
        quint32 seed = 12345;
        for (int i = 0; i < 200 * 1024; ++i) {
            seed = seed * 1664525u + 1013904223u;
            garbage.append(char(seed >> 24));
        }
        QByteArray garbageWithoutEnds = garbage;
        garbageWithoutEnds.replace(',', 'x').replace('\n', 'y');

        for (const char *file : { "status", "name" }) {
            auto row = [&](const char *name) -> QTestData & {
                return QTest::addRow("%s: %s", file, name) << QString::fromLatin1(file);
            };
            row("missing") << "missing" << QByteArray() << false << false;
            row("empty") << "bytes" << QByteArray() << false << false;
            row("a directory in its place") << "directory" << QByteArray() << false << false;
            row("a pipe in its place") << "pipe" << QByteArray() << false << false;
            // A name is whatever its first item holds, however long; a status
            // record must fit into what is read of it.
            const bool name = std::strcmp(file, "name") == 0;
            row("a huge line") << "bytes" << huge("", 'z', 2 << 20) << name << false;
            row("binary garbage without line ends")
                << "bytes" << garbageWithoutEnds << name << false;
            row("NUL bytes only") << "bytes" << QByteArray(70 * 1024, '\0') << name << false;
        }
        auto status = [](const char *name) -> QTestData & {
            return QTest::addRow("status: %s", name) << QStringLiteral("status");
        };
        status("truncated in line four") << "bytes" << exampleRecord.left(20) << false << false;
        status("a level abc") << "bytes"
                              << QByteArray("\"0\"\r\n\"0\"\r\n\"0\"\r\n2\r\nabc\r\n50\r\n") << true
                              << false;
        status("a level 5, out of the gauge's range")
            << "bytes" << QByteArray("\"0\"\r\n\"0\"\r\n\"0\"\r\n5\r\n50\r\n50\r\n") << true
            << true;
        status("a level that overflows")
            << "bytes" << QByteArray("\"0\"\r\n\"0\"\r\n\"0\"\r\n1e999\r\n50\r\n50\r\n") << true
            << false;
        status("binary garbage") << "bytes" << garbage << true << false;
    }
    void aDamagedFileIsRefusedAndLeftAlone()
    {
        QFETCH(QString, file);
        QFETCH(QString, kind);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, readable);
        QFETCH(bool, levelsConvert);
        SaveFiles saves = files();
        const QString path = file == "status" ? saves.statusPath() : saves.namePath();
        if (kind == "bytes") {
            writeBytes(path, bytes);
        } else if (kind == "directory") {
            QVERIFY(QDir().mkpath(path + "/inside"));
        } else if (kind == "pipe") {
#ifdef Q_OS_UNIX
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
#else
            QSKIP("no named pipes here");
#endif
        }
        const Snapshot before = snapshot(m_folder);

        if (file == "name") {
            QCOMPARE(saves.readName(keep).has_value(), readable);
        } else {
            const auto items = saves.readStatus();
            QCOMPARE(items.has_value(), readable);
            if (items) {
                bool converted = true;
                for (int i = 3; i < 6; ++i)
                    converted = converted && SaveFiles::convertLevel((*items)[i]).has_value();
                QCOMPARE(converted, levelsConvert);
            }
        }
        QVERIFY(snapshot(m_folder) == before);
    }

    // ---- Levels ---------------------------------------------------------

    void levelItemsConvertToSinglePrecision_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<std::optional<float>>("level");
        auto ok = [](float f) { return std::optional<float>(f); };
        const std::optional<float> refused;
        QTest::newRow("2.25") << "2.25" << ok(2.25f);
        QTest::newRow(".25") << ".25" << ok(0.25f);
        QTest::newRow("1E-07") << "1E-07" << ok(1e-7f);
        QTest::newRow("1e-07") << "1e-07" << ok(1e-7f);
        QTest::newRow("1e+08") << "1e+08" << ok(1e8f);
        QTest::newRow("1E2") << "1E2" << ok(100.f);
        QTest::newRow("50") << "50" << ok(50.f);
        QTest::newRow("-0.5") << "-0.5" << ok(-0.5f);
        QTest::newRow("-.5") << "-.5" << ok(-0.5f);
        QTest::newRow("5.") << "5." << ok(5.f);
        QTest::newRow("leading zeros") << "0002.50" << ok(2.5f);
        QTest::newRow("0.1 rounds to the nearest float") << "0.1" << ok(0.1f);
        QTest::newRow("16777217 rounds to even") << "16777217" << ok(16777216.f);
        QTest::newRow("the decay's 0.19999985") << "0.19999985" << ok(0.1999998540f);
        QTest::newRow("many digits") << "2.2500000000000000000000000000001" << ok(2.25f);
        QTest::newRow("the largest float")
            << "3.4028235e38" << ok(std::numeric_limits<float>::max());
        QTest::newRow("the smallest float")
            << "1e-45" << ok(std::numeric_limits<float>::denorm_min());
        QTest::newRow("too small rounds to zero") << "1e-50" << ok(0.f);
        QTest::newRow("zeros with a huge exponent") << "0.000e99999" << ok(0.f);
        QTest::newRow("abc") << "abc" << refused;
        QTest::newRow("empty") << "" << refused;
        QTest::newRow("a comma") << "2,25" << refused;
        QTest::newRow("a plus sign") << "+1" << refused;
        QTest::newRow("a blank before") << " 1" << refused;
        QTest::newRow("a blank after") << "1 " << refused;
        QTest::newRow("a period alone") << "." << refused;
        QTest::newRow("a minus alone") << "-" << refused;
        QTest::newRow("two minus signs") << "--1" << refused;
        QTest::newRow("two periods") << "1.2.3" << refused;
        QTest::newRow("an exponent without digits") << "1e" << refused;
        QTest::newRow("an exponent sign without digits") << "1e+" << refused;
        QTest::newRow("an exponent alone") << "e5" << refused;
        QTest::newRow("a fractional exponent") << "1e5.5" << refused;
        QTest::newRow("hexadecimal") << "0x10" << refused;
        QTest::newRow("nan") << "nan" << refused;
        QTest::newRow("NaN") << "NaN" << refused;
        QTest::newRow("inf") << "inf" << refused;
        QTest::newRow("-infinity") << "-infinity" << refused;
        QTest::newRow("an overflow") << "1e999" << refused;
        QTest::newRow("a negative overflow") << "-1e999" << refused;
        QTest::newRow("just above the largest float") << "3.5e38" << refused;
        QTest::newRow("a huge exponent") << "1e99999999999999999999" << refused;
        QTest::newRow("full-width digits") << QStringLiteral("１２") << refused;
        QTest::newRow("Arabic-Indic digits") << QStringLiteral("٣") << refused;
    }
    void levelItemsConvertToSinglePrecision()
    {
        QFETCH(QString, item);
        QFETCH(std::optional<float>, level);
        const auto converted = SaveFiles::convertLevel(item);
        QCOMPARE(converted.has_value(), level.has_value());
        if (level)
            QVERIFY2(sameBits(*converted, *level), qPrintable(SaveFiles::formatLevel(*converted)));
    }

    void aLevelIsWrittenInItsShortestForm_data()
    {
        QTest::addColumn<float>("level");
        QTest::addColumn<QString>("text");
        QTest::newRow("2.25") << 2.25f << "2.25";
        QTest::newRow("whole, no period") << 50.f << "50";
        QTest::newRow("zero") << 0.f << "0";
        QTest::newRow("0.1 as the float's shortest digits") << 0.1f << "0.1";
        QTest::newRow("the decay's 0.19999985") << 0.1999998540f << "0.19999985";
        QTest::newRow("2 minus 0.2 in single precision") << 1.7999999523f << "1.8";
        QTest::newRow("a tiny level") << 1e-7f << "1e-07";
        QTest::newRow("a large one") << 1e8f << "1e+08";
        QTest::newRow("negative") << -0.25f << "-0.25";
    }
    void aLevelIsWrittenInItsShortestForm()
    {
        QFETCH(float, level);
        QFETCH(QString, text);
        QCOMPARE(SaveFiles::formatLevel(level), text);
    }

    void everyFiniteFloatComesBackFromItsWrittenForm()
    {
        // A sweep over the whole range of bit patterns, and every level the
        // gauges can reach in steps of their decays and actions.
        int checked = 0;
        auto check = [&](float value) {
            const QString text = SaveFiles::formatLevel(value);
            const auto back = SaveFiles::convertLevel(text);
            if (!back || !sameBits(*back, value))
                QFAIL(qPrintable(QStringLiteral("%1 came back wrong").arg(text)));
            QVERIFY2(
                !text.contains(u'.') || !text.section(u'e', 0, 0).endsWith(u'0'), qPrintable(text));
            ++checked;
        };
        for (quint64 bits = 0; bits < 0x7f800000u; bits += 16411) {
            float value;
            const quint32 pattern = quint32(bits);
            std::memcpy(&value, &pattern, sizeof value);
            check(value);
            check(-value);
        }
        for (float level = 4.f; level >= 0.f; level = float(double(level) - 0.2))
            check(level);
        for (float level = 100.f; level >= 0.f; level = float(double(level) - 0.25))
            check(level);
        QVERIFY(checked > 100000);
    }

    // ---- Writing --------------------------------------------------------

    void aSaveOverALongerOldFileLeavesExactlyTheNewRecord()
    {
        SaveFiles saves = files();
        writeBytes(saves.statusPath(), huge(exampleRecord, 'x', 5000));
        QVERIFY(saves.writeStatus("00", "5", "42", 2.25f, 50.f, 55.f));
        QCOMPARE(bytesOf(saves.statusPath()), exampleRecord);
        const auto items = saves.readStatus();
        QVERIFY(items);
        QCOMPARE(listOf(*items), QStringList({ "00", "5", "42", "2.25", "50", "55" }));
        // Saving twice without a change gives the same file; nothing else is
        // left in the folder.
        QVERIFY(saves.writeStatus("00", "5", "42", 2.25f, 50.f, 55.f));
        QCOMPARE(bytesOf(saves.statusPath()), exampleRecord);
        QCOMPARE(QDir(m_folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList { "stat.sav" });
    }

    // A save killed between writing its temporary file and the rename
    // leaves that file behind; the next save removes it, and nothing else.
    void aSaveRemovesTheLeftoversOfKilledSavesAndNothingElse()
    {
        SaveFiles saves = files();
        const QStringList leftovers = { "stat.sav.AbCdEf", "stat.sav.qwertz", "stat.sav.XYZXYZ" };
        const QStringList kept = { "drobelk.sav.AbCdEf", "stat.sav.AbC1Ef", "stat.sav.AbCdE",
            "stat.sav.AbCdEfG", "stat.sav.bak", "stat.sav.Ab-dEf", "xstat.sav.AbCdEf",
            "stat.savxAbCdEf", "stat.sav.AbCdEf.old" };
        for (const QString &name : leftovers + kept)
            writeBytes(m_folder + "/" + name, exampleRecord);
        QVERIFY(QDir(m_folder).mkdir("stat.sav.FoLdEr"));
        writeBytes(m_folder + "/stat.sav.FoLdEr/inside", "kept");
        const QString outside = m_dir.filePath("outside");
        writeBytes(outside, "kept");
        QVERIFY(QFile::link(outside, m_folder + "/stat.sav.LiNkEd"));

        QVERIFY(saves.writeStatus("00", "5", "42", 2.25f, 50.f, 55.f));
        QStringList expected = kept;
        expected << "stat.sav"
                 << "stat.sav.FoLdEr"
                 << "stat.sav.LiNkEd";
        expected.sort();
        QCOMPARE(
            QDir(m_folder).entryList(
                QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
            expected);
        QCOMPARE(bytesOf(m_folder + "/stat.sav.FoLdEr/inside"), QByteArray("kept"));
        QCOMPARE(bytesOf(outside), QByteArray("kept"));
        QCOMPARE(bytesOf(saves.statusPath()), exampleRecord);
    }

    void ensuringTheStatusFileKeepsAnExistingOneAndCreatesAMissingOneEmpty_data()
    {
        QTest::addColumn<std::optional<QByteArray>>("before");
        QTest::newRow("missing") << std::optional<QByteArray>();
        QTest::newRow("empty") << std::optional<QByteArray>("");
        QTest::newRow("a record") << std::optional<QByteArray>(exampleRecord);
        QTest::newRow("without its last line end") << std::optional<QByteArray>("\"1\"\r\n2");
    }
    void ensuringTheStatusFileKeepsAnExistingOneAndCreatesAMissingOneEmpty()
    {
        QFETCH(std::optional<QByteArray>, before);
        SaveFiles saves = files();
        if (before)
            writeBytes(saves.statusPath(), *before);
        const Snapshot old = snapshot(m_folder);
        QVERIFY(saves.ensureStatusFile());
        QCOMPARE(bytesOf(saves.statusPath()), before.value_or(QByteArray()));
        if (before)
            QVERIFY(snapshot(m_folder) == old);
    }

    void theFolderIsCreatedWhenFirstWritten_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("file");
        QTest::newRow("save") << "save"
                              << "stat.sav";
        QTest::newRow("ensure") << "ensure"
                                << "stat.sav";
        QTest::newRow("name") << "name"
                              << "drobelk.sav";
    }
    void theFolderIsCreatedWhenFirstWritten()
    {
        QFETCH(QString, operation);
        QFETCH(QString, file);
        const QString folder = m_folder + "/a/b/zechbold";
        SaveFiles saves(folder);
        QVERIFY(!saves.readStatus());
        QVERIFY(!saves.readName(keep));
        QVERIFY(!QFileInfo::exists(folder));
        const auto result = operation == "save" ? saves.writeStatus("0", "0", "0", 2, 50, 50)
            : operation == "ensure"             ? saves.ensureStatusFile()
                                                : saves.appendName("Rex");
        QVERIFY2(result.ok, qPrintable(result.error));
        QVERIFY(QFileInfo(folder + "/" + file).isFile());
#ifdef Q_OS_UNIX
        // Each folder the game made is the user's alone; the one that was
        // there keeps its mode.
        auto mode = [](const QString &path) {
            struct stat info { };
            return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777
                                                                           : 0u;
        };
        const unsigned before = mode(m_folder);
        for (const QString &made : { m_folder + "/a", m_folder + "/a/b", folder })
            QCOMPARE(mode(made), 0700u);
        QCOMPARE(mode(m_folder), before);
#endif
    }

    void deletingRemovesTheFileAndAMissingOneIsNoError_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("status") << "status";
        QTest::newRow("name") << "name";
    }
    void deletingRemovesTheFileAndAMissingOneIsNoError()
    {
        QFETCH(QString, file);
        SaveFiles saves = files();
        QVERIFY(saves.writeStatus("0", "0", "0", 2, 50, 50));
        QVERIFY(saves.appendName("Rex"));
        const bool status = file == "status";
        const QString path = status ? saves.statusPath() : saves.namePath();
        const QString other = status ? saves.namePath() : saves.statusPath();
        const QByteArray otherBytes = bytesOf(other);
        auto remove = [&] { return status ? saves.deleteStatusFile() : saves.deleteNameFile(); };
        QVERIFY(remove());
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(bytesOf(other), otherBytes);
        const auto again = remove();
        QVERIFY2(again.ok, qPrintable(again.error));
        QVERIFY(SaveFiles(m_folder + "/never-made").deleteStatusFile());
        QVERIFY(SaveFiles(m_folder + "/never-made").deleteNameFile());
    }

    // What is in the way of a write is told in German, and the files that
    // were there keep their bytes.
    void aWriteThatCannotBeDoneIsToldInGerman_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("message"); // %1 is the save folder, %2 the file
        const QString folderIsFile
            = "Der Ordner %1 kann nicht angelegt werden, weil eine Datei im Weg ist.";
        const QString fileIsFolder = "An der Stelle der Datei %2 liegt ein Ordner.";
        const QString save = "Der Spielstand konnte nicht gespeichert werden: ";
        const QString create = "Die Spielstanddatei konnte nicht angelegt werden: ";
        const QString name = "Der Name konnte nicht gespeichert werden: ";
        QTest::newRow("save, folder is a file") << "folder is a file"
                                                << "save" << save + folderIsFile;
        QTest::newRow("ensure, folder is a file") << "folder is a file"
                                                  << "ensure" << create + folderIsFile;
        QTest::newRow("name, folder is a file") << "folder is a file"
                                                << "name" << name + folderIsFile;
        QTest::newRow("save, a file above the folder") << "file above the folder"
                                                       << "save" << save + folderIsFile;
        QTest::newRow("save, file is a folder") << "file is a folder"
                                                << "save" << save + fileIsFolder;
        QTest::newRow("ensure, file is a folder") << "file is a folder"
                                                  << "ensure" << create + fileIsFolder;
        QTest::newRow("name, file is a folder") << "file is a folder"
                                                << "name" << name + fileIsFolder;
        QTest::newRow("name, file is a pipe")
            << "file is a pipe"
            << "name" << name + "An der Stelle der Datei %2 liegt keine gewöhnliche Datei.";
        QTest::newRow("delete status, file is a folder")
            << "file is a folder"
            << "delete status"
            << "Der Spielstand konnte nicht gelöscht werden: " + fileIsFolder;
        QTest::newRow("delete name, file is a folder")
            << "file is a folder"
            << "delete name"
            << "Der Name konnte nicht gelöscht werden: " + fileIsFolder;
    }
    void aWriteThatCannotBeDoneIsToldInGerman()
    {
        QFETCH(QString, obstacle);
        QFETCH(QString, operation);
        QFETCH(QString, message);
        QString folder = m_folder + "/zechbold";
        if (obstacle == "folder is a file") {
            writeBytes(folder, "not a folder");
        } else if (obstacle == "file above the folder") {
            writeBytes(m_folder + "/data", "not a folder");
            folder = m_folder + "/data/zechbold";
        }
        SaveFiles saves(folder);
        const bool onStatus
            = operation == "save" || operation == "ensure" || operation == "delete status";
        const QString file = onStatus ? saves.statusPath() : saves.namePath();
        if (obstacle == "file is a pipe") {
#ifdef Q_OS_UNIX
            QVERIFY(QDir().mkpath(folder));
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
#else
            QSKIP("no named pipes here");
#endif
        }
        if (obstacle == "file is a folder") {
            QVERIFY(QDir().mkpath(file + "/inside"));
            writeBytes(file + "/inside/keep", "kept");
        }
        const Snapshot before = snapshot(m_folder);

        const auto result = operation == "save" ? saves.writeStatus("0", "0", "0", 2, 50, 50)
            : operation == "ensure"             ? saves.ensureStatusFile()
            : operation == "name"               ? saves.appendName("Rex")
            : operation == "delete status"      ? saves.deleteStatusFile()
                                                : saves.deleteNameFile();
        QVERIFY(!result.ok);
        QCOMPARE(result.error,
            message.replace("%1", QDir::toNativeSeparators(folder))
                .replace("%2", QDir::toNativeSeparators(file)));
        QVERIFY(snapshot(m_folder) == before);
        if (obstacle == "file is a folder")
            QCOMPARE(bytesOf(file + "/inside/keep"), QByteArray("kept"));
    }

    void aLevelThatIsNoNumberIsNotSaved()
    {
        SaveFiles saves = files();
        QVERIFY(saves.writeStatus("00", "5", "42", 2.25f, 50.f, 55.f));
        const auto result
            = saves.writeStatus("1", "1", "1", std::numeric_limits<float>::quiet_NaN(), 50, 50);
        QVERIFY(!result.ok);
        QCOMPARE(result.error,
            QStringLiteral(
                "Der Spielstand konnte nicht gespeichert werden: Ein Wert ist keine Zahl."));
        QCOMPARE(bytesOf(saves.statusPath()), exampleRecord);
    }

#ifdef Q_OS_WIN
    void theDefaultFolderIsTheRootOfTheCurrentDrive()
    {
        const QString root = SaveFiles::defaultDirectory();
        QCOMPARE(QDir(root).isRoot(), true);
        QCOMPARE(root.left(2), QDir::currentPath().left(2));
    }
#else
    // The data folder of the XDG rules: XDG_DATA_HOME when it is an
    // absolute path, else ~/.local/share; the home folder is HOME, or the
    // one the user's passwd entry names when HOME is unset or relative.
    void theDefaultFolderIsZechboldInTheDataFolder_data()
    {
        QTest::addColumn<std::optional<QString>>("xdgDataHome"); // relative to the test folder
        QTest::addColumn<std::optional<QString>>("home"); // when it begins with "/"
        QTest::addColumn<QString>("folder"); // "<passwd>" stands for the passwd entry's home
        using Text = std::optional<QString>;
        const Text unset;
        QTest::newRow("an absolute XDG_DATA_HOME")
            << Text("/xdg") << Text("/home") << "/xdg/zechbold";
        QTest::newRow("with a trailing slash") << Text("/xdg/") << Text("/home") << "/xdg/zechbold";
        QTest::newRow("unset") << unset << Text("/home") << "/home/.local/share/zechbold";
        QTest::newRow("empty") << Text("") << Text("/home") << "/home/.local/share/zechbold";
        QTest::newRow("a relative XDG_DATA_HOME is ignored")
            << Text("data") << Text("/home") << "/home/.local/share/zechbold";
        QTest::newRow("HOME unset") << unset << unset << "<passwd>/.local/share/zechbold";
        QTest::newRow("HOME empty") << unset << Text("") << "<passwd>/.local/share/zechbold";
        QTest::newRow("HOME relative")
            << Text("data") << Text("home") << "<passwd>/.local/share/zechbold";
    }
    void theDefaultFolderIsZechboldInTheDataFolder()
    {
        QFETCH(std::optional<QString>, xdgDataHome);
        QFETCH(std::optional<QString>, home);
        QFETCH(QString, folder);
        auto absolute = [&](const std::optional<QString> &value) {
            return value && value->startsWith('/') ? m_folder + *value : value;
        };
        const std::optional<QString> passwdHome = homeOfPasswdEntry();
        if (folder.startsWith("<passwd>")) {
            if (!passwdHome)
                QSKIP("this user has no home folder in the passwd database");
            folder = QDir::cleanPath(folder.replace("<passwd>", *passwdHome));
        } else {
            folder.prepend(m_folder);
        }
        const QString found = withEnvironment(
            { { "XDG_DATA_HOME", absolute(xdgDataHome) }, { "HOME", absolute(home) } },
            [] { return SaveFiles::defaultDirectory(); });
        QCOMPARE(found, folder);
        QVERIFY(!QFileInfo::exists(found)); // made only when first written
    }
#endif

    // Without a folder, as when no home folder is known, nothing is read,
    // least of all from the working directory, and writing says why not.
    void withoutAFolderNothingIsReadAndWritingIsRefused()
    {
        const QString here = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_folder));
        writeBytes("stat.sav", exampleRecord);
        writeBytes("drobelk.sav", "\"Rex\"\r\n");
        SaveFiles nowhere { QString() };
        QCOMPARE(nowhere.readStatus(), std::nullopt);
        QCOMPARE(nowhere.readName(keep), std::nullopt);
        const QString why = QStringLiteral("Es ist kein Ordner für den Spielstand bekannt: weder "
                                           "HOME noch die Benutzerdatenbank nennen ein "
                                           "Home-Verzeichnis.");
        const auto saved = nowhere.writeStatus("0", "0", "0", 2, 50, 50);
        const auto ensured = nowhere.ensureStatusFile();
        const auto named = nowhere.appendName("Bert");
        QVERIFY(QDir::setCurrent(here));
        QCOMPARE(saved.error, "Der Spielstand konnte nicht gespeichert werden: " + why);
        QCOMPARE(ensured.error, "Die Spielstanddatei konnte nicht angelegt werden: " + why);
        QCOMPARE(named.error, "Der Name konnte nicht gespeichert werden: " + why);
        QCOMPARE(bytesOf(m_folder + "/stat.sav"), exampleRecord);
        QCOMPARE(bytesOf(m_folder + "/drobelk.sav"), QByteArray("\"Rex\"\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestSaveFiles)
#include "tst_savefiles.moc"
