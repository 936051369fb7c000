// The save files stat.sav and drobelk.sav on the disk: how they are read,
// written and replaced, where they lie, and how writes report what goes
// wrong. Their text form is tested on its own, without a disk.
#include "filebytes.h"
#include "life/savedisk.h"
#include "life/savefiles.h"
#include "ui/form3.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <limits>
#include <map>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using zb::life::SaveFiles;
using zb::life::StatusItems;

using zb::testing::bytesOf;
using zb::testing::exampleRecord;
using zb::testing::hex;
using zb::testing::snapshot;
using zb::testing::writeBytes;

namespace {

// As much of a name as the start-up reads: what the name box takes.
constexpr qsizetype keep = zb::ui::Form3::nameLength;

// Turns the record into the list type that the row tables use, so a status record can be compared
// with a row's expected items in one step.
QStringList listOf(const StatusItems &items)
{
    return QStringList(items.begin(), items.end());
}

#ifdef Q_OS_UNIX
// The home folder the passwd database gives the user, if any.
std::optional<QString> homeOfPasswdEntry()
{
    // The lookup goes by user id and does not look at HOME, which the tests change. The entry lies
    // in storage that the next lookup may overwrite, so its text is copied into a QString before
    // returning.
    const passwd *entry = ::getpwuid(::getuid());
    // A user id can lack an entry, as in some containers. An empty or relative home is treated the
    // same way, because no absolute save folder can be built from it; the caller then skips its
    // row.
    if (!entry || !entry->pw_dir || entry->pw_dir[0] != '/')
        return std::nullopt;
    // Cleaning drops a trailing slash, so "/home/rex/" and "/home/rex" give the same expected
    // path.
    return QDir::cleanPath(QFile::decodeName(entry->pw_dir));
}
#endif

// Runs `task` with environment variables set (or unset, for nothing),
// and puts them back as they were.
template <class Task>
auto withEnvironment(const std::map<QByteArray, std::optional<QString>> &variables, Task task)
{
    // The old values are kept as raw bytes, not as QString, so that putting them back cannot
    // change them through a decoding. An empty optional means the variable was not set, which is a
    // different state from being set to nothing.
    std::map<QByteArray, std::optional<QByteArray>> old;
    for (const auto &[name, value] : variables) {
        old[name] = qEnvironmentVariableIsSet(name.constData())
            ? std::optional(qgetenv(name.constData()))
            : std::nullopt;
        // A value without content is still set here, as an empty variable; only a missing optional
        // unsets it. The rows "unset" and "empty" of the default folder test depend on that
        // difference.
        if (value)
            qputenv(name.constData(), QFile::encodeName(*value));
        else
            qunsetenv(name.constData());
    }
    // The result is held in a variable because the environment has to be put back between running
    // the task and returning. The task must therefore return a value.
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
    // The size is the total with the head included: a 31-byte head and a size of 5000 give 4969
    // bytes of filler. The size must not be smaller than the head.
    return head + QByteArray(size - head.size(), filler);
}

} // namespace

// Qt Test runs the private slots in their order. A slot whose name ends in _data fills the table
// for the slot of the same name without that ending, which then runs once per row. Before each run
// init() makes a fresh folder and cleanup() removes it afterwards, so no row sees the files of
// another.
class TestSaveFiles : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The folder of the running test or row, a numbered one inside m_dir. It lies one level below
    // m_dir, so a test can also place files outside it, as the one for leftovers does.
    QString m_folder;
    // Counts up over the whole run, so a folder name is not used twice even if an earlier folder
    // could not be removed.
    int m_count = 0;

    // Gives a new object on the current folder. It has to be called inside a test, after init()
    // has set m_folder.
    SaveFiles files() const { return SaveFiles(m_folder); }

private slots:
    void init()
    {
        // Numbers that go through the default locale get a decimal point and no grouping, whatever
        // the machine is set to. With a German default, 2.25 could come out as "2,25", and a comma
        // separates items in these files.
        QLocale::setDefault(QLocale::c());
        QVERIFY(m_dir.isValid());
        m_folder = m_dir.filePath(QString::number(++m_count));
        QVERIFY(QDir().mkpath(m_folder));
    }
    // Runs after a failed test too, so files from a failure do not pile up until m_dir itself is
    // destroyed.
    void cleanup() { QDir(m_folder).removeRecursively(); }

    // ---- Writing and reading back ------------------------------------

    // The files hold the bytes of their text form, under their names.
    void theFilesHoldTheirTextFormUnderTheirNames()
    {
        // The three texts are written in quotes and the three levels as bare numbers. A level
        // carries no needless decimals: 2.25f becomes 2.25 and 50.f becomes 50.
        SaveFiles saves = files();
        QVERIFY(saves.writeStatus("00", "5", "42", 2.25f, 50.f, 55.f));
        QCOMPARE(bytesOf(m_folder + "/stat.sav"), exampleRecord);
        QVERIFY(saves.appendName(QStringLiteral("Müß")));
        // The name is stored with one byte for each character, here fc for ü and df for ß, between
        // quotes (22) and with CR LF at the end. In UTF-8 the two letters would take two bytes
        // each and the comparison would fail.
        QCOMPARE(bytesOf(m_folder + "/drobelk.sav"), hex("224dfcdf220d0a"));
        QCOMPARE(saves.statusPath(), QDir(m_folder).filePath("stat.sav"));
        QCOMPARE(saves.namePath(), QDir(m_folder).filePath("drobelk.sav"));
    }

    // A second birth goes after the first name, whatever that name's file
    // holds.
    void aNameIsAppendedAfterWhatTheFileHolds_data()
    {
        // A null array means that no file is there before the append, so this row also checks that
        // the file gets created.
        QTest::addColumn<QByteArray>("before");
        QTest::newRow("nothing") << QByteArray();
        QTest::newRow("a name") << QByteArray("\"Rex\"\r\n");
        QTest::newRow("a last line without its end") << QByteArray("\"Rex\"");
    }
    void aNameIsAppendedAfterWhatTheFileHolds()
    {
        QFETCH(QByteArray, before);
        SaveFiles saves = files();
        // isNull() is true for the default-constructed array only. An array that is empty but not
        // null would lead to an empty file being written here.
        if (!before.isNull())
            writeBytes(saves.namePath(), before);
        QVERIFY(saves.appendName(QStringLiteral("Bert")));
        // The new line goes directly behind the old bytes and no line end is put in between. After
        // a file holding "Rex" without its end, the result is "Rex""Bert" on one line.
        QCOMPARE(bytesOf(saves.namePath()), before + "\"Bert\"\r\n");
    }

    // Each name makes a round trip through appendName() and readName(). The two columns differ
    // where the file format cannot carry the name whole.
    void aNameReadsBackAsTheFileHoldsIt_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("read");
        QTest::newRow("Rex") << QStringLiteral("Rex") << QStringLiteral("Rex");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("a comma inside the quotes reads whole")
            << QStringLiteral("Rex, der Zweite") << QStringLiteral("Rex, der Zweite");
        // The quotes inside the name are not escaped, so the reader takes the first of them as the
        // end of the item: from "Re"x, der "Zweite"" it gets Re and skips the remainder of the
        // line.
        QTest::newRow("a double quote cuts the name")
            << QStringLiteral("Re\"x, der \"Zweite\"") << QStringLiteral("Re");
        // The euro sign has to survive along with the umlauts. Latin-1 has no euro, so an encoding
        // by QString::toLatin1() would fail this row.
        QTest::newRow("umlauts and the euro")
            << QStringLiteral("Jürgen € ß") << QStringLiteral("Jürgen € ß");
        QTest::newRow("blanks stay inside the quotes")
            << QStringLiteral("  Rex  ") << QStringLiteral("  Rex  ");
        // A character without a place in the encoding is replaced by a question mark. The append
        // still succeeds, and the loss shows only when the name is read back.
        QTest::newRow("what the encoding cannot hold")
            << QStringLiteral("Ωmega") << QStringLiteral("?mega");
    }
    void aNameReadsBackAsTheFileHoldsIt()
    {
        QFETCH(QString, written);
        QFETCH(QString, read);
        SaveFiles saves = files();
        QVERIFY(saves.appendName(written));
        // A second name is added so that the test would notice a reader that returns the last
        // name, or the whole file, instead of the first item.
        QVERIFY(saves.appendName(QStringLiteral("Later")));
        QCOMPARE(saves.readName(keep), read);
    }

    // ---- Reading --------------------------------------------------------

    void theStatusFileIsReadItemByItem_data()
    {
        // The rows describe the item syntax. An item ends at a comma or at CR LF, blanks before it
        // are dropped, and quotes protect commas, blanks and line ends. Six items are needed, and
        // anything after the sixth is ignored.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("items"); // empty: reading fails
        const QStringList example { "00", "5", "42", "2.25", "50", "55" };
        QTest::newRow("the example, leading zeros kept") << exampleRecord << example;
        QTest::newRow("seven lines give the first six") << exampleRecord + "\"x\"\r\n" << example;
        // The cut falls before the last 55, so the text ends with the line end of the fifth item.
        // A line end alone does not start a sixth item, hence the record counts as incomplete.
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
        // After a closing quote the reader skips to the next comma or CR LF. So the x after "5" is
        // dropped but the comma behind it still counts, and the extra quote after "42" does not
        // open a new item.
        QTest::newRow("the rest of a quoted item's line is skipped")
            << QByteArray("\"00\" junk\r\n\"5\"x,\"42\"\"\r\n2.25\r\n50\r\n55\r\n") << example;
        QTest::newRow("blanks inside quotes stay")
            << QByteArray("\" 0 \"\r\n\"\"\r\n\"a,b\"\r\n1\r\n2\r\n3\r\n")
            << QStringList { " 0 ", "", "a,b", "1", "2", "3" };
        // The first line gives one empty item. The second holds just a comma, which ends one empty
        // item and leaves another before the line end. That makes three, and 1, 2 and 3 fill the
        // record.
        QTest::newRow("an empty line is an empty item") << QByteArray(
            "\r\n,\r\n1\r\n2\r\n3\r\n4\r\n") << QStringList { "", "", "", "1", "2", "3" };
        // The two bytes end an item only as a pair. Alone, either one stays in the text, even in
        // an unquoted item.
        QTest::newRow("a lone CR or LF does not end an item")
            << QByteArray("a\nb\r\nc\rd\r\n1\r\n2\r\n3\r\n4\r\n")
            << QStringList { "a\nb", "c\rd", "1", "2", "3", "4" };
        // Without a closing quote the item takes in everything up to the end of the file, line end
        // included, and the record is still accepted. The row with a huge first line shows the
        // other case, where the end is not reached within the limit.
        QTest::newRow("a quote left open runs to the end") << QByteArray(
            "1,2,3,4,5,\"six\r\nseven") << QStringList { "1", "2", "3", "4", "5", "six\r\nseven" };
        // Blanks are skipped before an item begins, so nothing but the end of the file is left
        // here and no sixth item exists. An empty line would have counted, since its CR LF ends an
        // item.
        QTest::newRow("only blanks after five items fail")
            << QByteArray("1,2,3,4,5,   ") << QStringList();
        QTest::newRow("a record followed by far more than is read")
            << huge(exampleRecord, 'x', 300 * 1024) << example;
        // Five items with their line ends take 27 bytes. Filling up to readLimit - 2 leaves
        // readLimit - 27 - 2, that is readLimit - 29, digits for the sixth item, and the line end
        // brings the file to exactly readLimit bytes. This is the largest record that must still
        // be read.
        QTest::newRow("an item up to the limit of what is read")
            << huge(exampleRecord.chopped(4) + "5", '5', zb::life::savetext::readLimit - 2) + "\r\n"
            << QStringList { "00", "5", "42", "2.25", "50",
                   QString(zb::life::savetext::readLimit - 29, u'5') };
        // The end of the sixth item now lies beyond what is read. The record is refused as a
        // whole, because a level cut off in the middle would still look like a number.
        QTest::newRow("the sixth item runs past the limit")
            << huge(exampleRecord.chopped(4) + "5", '5', zb::life::savetext::readLimit + 10)
                + "\r\n"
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
        // An empty list in the row stands for a failed read. That is unambiguous, as a successful
        // read gives six items, even if some of them are empty texts.
        if (items.isEmpty()) {
            QCOMPARE(read, std::nullopt);
        } else {
            QVERIFY(read);
            QCOMPARE(listOf(*read), items);
        }
    }

    void theNameIsTheFirstItem_data()
    {
        // An optional is needed here because an empty name and no name are different results: a
        // file with two quotes holds an empty name, while an empty file holds none.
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
        // Unlike a status record, a name that does not end within the limit is not refused. Its
        // first characters are kept, up to the length that the caller passes in.
        QTest::newRow("a name longer than a piece of reading keeps what the box takes")
            << huge("\"", 'a', zb::life::savetext::readLimit + 5) + "\"\r\n"
            << std::optional<QString>(QString(keep, u'a'));
        QTest::newRow("a huge unquoted name too")
            << huge(" ", 'b', 5 << 20) << std::optional<QString>(QString(keep, u'b'));
        // The boundary case: a name of exactly the permitted length comes back whole, and the
        // reader must still stop at its closing quote and not run on into the next line.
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
        // A fixed seed gives the same bytes in each run, so a failure can be repeated. The highest
        // byte of the state is used because the low bits of such a generator repeat after short
        // periods.
        quint32 seed = 12345;
        for (int i = 0; i < 200 * 1024; ++i) {
            seed = seed * 1664525u + 1013904223u;
            garbage.append(char(seed >> 24));
        }
        QByteArray garbageWithoutEnds = garbage;
        // With commas and line feeds replaced, nothing in the data can end an unquoted item; a
        // remaining CR does not, as it would need an LF behind it. A status record then never gets
        // to its second item, while a name can still be read.
        garbageWithoutEnds.replace(',', 'x').replace('\n', 'y');

        for (const char *file : { "status", "name" }) {
            // The helper fills the first column itself and returns the row, so the lines below
            // stream only the other four. The file is part of the row's name, which keeps the
            // names distinct between the two passes of the loop.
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
        // The first three lines take 6, 5 and 6 bytes, 17 in all. Twenty bytes therefore end after
        // "2.2", inside the fourth item, and two more items are missing.
        status("truncated in line four") << "bytes" << exampleRecord.left(20) << false << false;
        status("a level abc") << "bytes"
                              << QByteArray("\"0\"\r\n\"0\"\r\n\"0\"\r\n2\r\nabc\r\n50\r\n") << true
                              << false;
        // Reading and converting do not check the range of the gauge: 5 is a number, so it passes
        // both. Whoever uses the level has to limit it.
        status("a level 5, out of the gauge's range")
            << "bytes" << QByteArray("\"0\"\r\n\"0\"\r\n\"0\"\r\n5\r\n50\r\n50\r\n") << true
            << true;
        // The text is a well-formed number but too large for a floating-point value. The
        // conversion must fail and not hand on an infinity.
        status("a level that overflows")
            << "bytes" << QByteArray("\"0\"\r\n\"0\"\r\n\"0\"\r\n1e999\r\n50\r\n50\r\n") << true
            << false;
        // Here commas and line ends are left in, so six items are found early in the data and the
        // record is readable. It is the conversion of the levels that rejects it.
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
            // The inner folder makes the directory non-empty, so neither a plain removal nor a
            // rename over it could succeed.
            QVERIFY(QDir().mkpath(path + "/inside"));
        } else if (kind == "pipe") {
#ifdef Q_OS_UNIX
            // Opening a pipe for reading normally waits until someone opens it for writing. Nobody
            // does so here, so a reader that opens the path without looking at its kind first
            // would hang the test instead of failing it.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
#else
            QSKIP("no named pipes here");
#endif
        }
        const QStringList before = snapshot(m_folder);

        if (file == "name") {
            // For a name, levelsConvert is not looked at; its rows carry false just to fill the
            // column.
            QCOMPARE(saves.readName(keep).has_value(), readable);
        } else {
            const auto items = saves.readStatus();
            QCOMPARE(items.has_value(), readable);
            if (items) {
                bool converted = true;
                // Items 0 to 2 are texts and take any content. Items 3 to 5 are the levels, and a
                // single one that does not convert makes the row's result false.
                for (int i = 3; i < 6; ++i)
                    converted
                        = converted && zb::life::savetext::convertLevel((*items)[i]).has_value();
                QCOMPARE(converted, levelsConvert);
            }
        }
        // Compared after the read, so that a reader which deletes, repairs or renames a damaged
        // file would be caught.
        QVERIFY(snapshot(m_folder) == before);
    }

    // ---- Writing --------------------------------------------------------

    void aSaveOverALongerOldFileLeavesExactlyTheNewRecord()
    {
        SaveFiles saves = files();
        // The old file has 5000 bytes and the new record 31. Overwriting in place without cutting
        // the file would leave 4969 old bytes behind, which readStatus() alone would not notice,
        // since it ignores what follows the sixth item. That is why the bytes are compared as
        // well.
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
        // Hidden entries are listed too, so a temporary file left behind by a save would show even
        // if its name began with a dot.
        QCOMPARE(QDir(m_folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList { "stat.sav" });
    }

    // A save killed between writing its temporary file and the rename
    // leaves that file behind; the next save removes it, and nothing else.
    void aSaveRemovesTheLeftoversOfKilledSavesAndNothingElse()
    {
        SaveFiles saves = files();
        // A leftover is named like the save file, followed by a dot and exactly six letters, in
        // upper or lower case.
        const QStringList leftovers = { "stat.sav.AbCdEf", "stat.sav.qwertz", "stat.sav.XYZXYZ" };
        // Each name misses the pattern in one point: another save file, a digit, five letters,
        // seven, three, a hyphen, text in front, another character where the dot belongs, text
        // behind. The one with the x would match if the dot were taken as a wildcard.
        const QStringList kept = { "drobelk.sav.AbCdEf", "stat.sav.AbC1Ef", "stat.sav.AbCdE",
            "stat.sav.AbCdEfG", "stat.sav.bak", "stat.sav.Ab-dEf", "xstat.sav.AbCdEf",
            "stat.savxAbCdEf", "stat.sav.AbCdEf.old" };
        for (const QString &name : leftovers + kept)
            writeBytes(m_folder + "/" + name, exampleRecord);
        // The name fits the pattern, but this is a folder. Only plain files may be removed, and
        // the file inside must survive as well.
        QVERIFY(QDir(m_folder).mkdir("stat.sav.FoLdEr"));
        writeBytes(m_folder + "/stat.sav.FoLdEr/inside", "kept");
        const QString outside = m_dir.filePath("outside");
        writeBytes(outside, "kept");
        QStringList expected = kept;
        expected << "stat.sav"
                 << "stat.sav.FoLdEr";
#ifdef Q_OS_UNIX
        // A link is not a leftover, and what it points to is not touched.
        // (Windows' shortcuts are plain files.)
        QVERIFY(QFile::link(outside, m_folder + "/stat.sav.LiNkEd"));
        expected << "stat.sav.LiNkEd";
#endif

        QVERIFY(saves.writeStatus("00", "5", "42", 2.25f, 50.f, 55.f));
        // Both lists have to be in the same order to be compared. The listing is asked for by
        // name, and the expected names are sorted to match it.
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
        // No value means the file is missing, an empty array means it exists with no content. Both
        // end as an empty file, but only the second must leave the snapshot unchanged.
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
        const QStringList old = snapshot(m_folder);
        // Called with no content to write: it may create the file but must not touch one that
        // exists, not even to complete a last line without its end.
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
        // The two reads come first, because they must not create the folder. Only a write may do
        // that, and it has to create all three missing levels.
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
            // When stat() fails the result is 0, which differs from 0700, so a folder that was not
            // made fails the comparison. The mask keeps the permission bits along with the setuid,
            // setgid and sticky bits.
            struct stat info { };
            return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777
                                                                           : 0u;
        };
        const unsigned before = mode(m_folder);
        // The levels in between count too. With a common umask of 022, folders made with default
        // rights would come out as 0755 and be readable by others.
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
        // Both deletions go through one lambda, so the same steps serve for either file. The other
        // file's bytes were taken beforehand to show that a deletion touches just its own.
        auto remove = [&] { return status ? saves.deleteStatusFile() : saves.deleteNameFile(); };
        QVERIFY(remove());
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(bytesOf(other), otherBytes);
        // The second call finds no file. This is a success, since the wanted state is reached; the
        // same holds below for a folder that was never made.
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
        // A message has two parts: the beginning tells which operation failed, the rest what is in
        // the way. The rows combine them, so the same obstacle must give the same reason for
        // different operations.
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
            // Here the file lies one level above the save folder. The message still names the save
            // folder itself, which is the one that cannot be made.
            folder = m_folder + "/data/zechbold";
        }
        SaveFiles saves(folder);
        const bool onStatus
            = operation == "save" || operation == "ensure" || operation == "delete status";
        // The path in the message depends on the operation: saving, ensuring and deleting the
        // status concern stat.sav, the other two concern drobelk.sav.
        const QString file = onStatus ? saves.statusPath() : saves.namePath();
        if (obstacle == "file is a pipe") {
#ifdef Q_OS_UNIX
            QVERIFY(QDir().mkpath(folder));
            // With no reader on the pipe, opening it for writing would block, so the kind of the
            // file has to be checked before it is opened.
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
#else
            QSKIP("no named pipes here");
#endif
        }
        if (obstacle == "file is a folder") {
            // This also creates the save folder on the way. The folder standing in the file's
            // place has content, so a deletion that worked recursively would lose the file written
            // next.
            QVERIFY(QDir().mkpath(file + "/inside"));
            writeBytes(file + "/inside/keep", "kept");
        }
        const QStringList before = snapshot(m_folder);

        const auto result = operation == "save" ? saves.writeStatus("0", "0", "0", 2, 50, 50)
            : operation == "ensure"             ? saves.ensureStatusFile()
            : operation == "name"               ? saves.appendName("Rex")
            : operation == "delete status"      ? saves.deleteStatusFile()
                                                : saves.deleteNameFile();
        QVERIFY(!result.ok);
        // The placeholders are replaced by name and not with arg(), which fills the lowest number
        // present. A message that holds only %2 would get the folder there instead of the file.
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
        // A good record is saved first, so the test can show that the refused save leaves it in
        // place. The texts of the second call differ from it, which would give away even a partial
        // write.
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
    // The user's application data folder, named after the game, as Windows
    // programs keep their files: never the root of a drive.
    void theDefaultFolderIsZechboldInTheApplicationData()
    {
        const QString name = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(QStringLiteral("Zechbold"));
        const QString folder = SaveFiles::defaultDirectory();
        // The old name is put back before the comparison, because a failing QCOMPARE leaves the
        // function at once and later tests would run under the changed name.
        QCoreApplication::setApplicationName(name);
        QCOMPARE(QDir::toNativeSeparators(folder),
            QDir::toNativeSeparators(qEnvironmentVariable("APPDATA") + "/Zechbold"));
    }
#else
    // The data folder of the XDG rules: XDG_DATA_HOME when it is an
    // absolute path, else ~/.local/share; the home folder is HOME, or the
    // one the user's passwd entry names when HOME is unset or relative.
    void theDefaultFolderIsZechboldInTheDataFolder_data()
    {
        // Values beginning with a slash are moved into the test folder, so the real data folder of
        // the user is not involved. Empty and relative values must reach the code as they are,
        // since these are the cases under test.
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
        // Both variables are relative here, so neither may be used. Accepting one would make the
        // save folder depend on the directory in which the game was started.
        QTest::newRow("HOME relative")
            << Text("data") << Text("home") << "<passwd>/.local/share/zechbold";
    }
    void theDefaultFolderIsZechboldInTheDataFolder()
    {
        QFETCH(std::optional<QString>, xdgDataHome);
        QFETCH(std::optional<QString>, home);
        QFETCH(QString, folder);
        // An unset value stays unset and "data" stays relative; "/xdg" becomes the test folder
        // followed by /xdg.
        auto absolute = [&](const std::optional<QString> &value) {
            return value && value->startsWith('/') ? m_folder + *value : value;
        };
        const std::optional<QString> passwdHome = homeOfPasswdEntry();
        if (folder.startsWith("<passwd>")) {
            if (!passwdHome)
                QSKIP("this user has no home folder in the passwd database");
            // For a user whose home is "/" the replacement gives "//.local/share/zechbold";
            // cleaning turns this into "/.local/share/zechbold". Only the path is computed,
            // nothing is written into the real home.
            folder = QDir::cleanPath(folder.replace("<passwd>", *passwdHome));
        } else {
            folder.prepend(m_folder);
        }
        const QString found = withEnvironment(
            { { "XDG_DATA_HOME", absolute(xdgDataHome) }, { "HOME", absolute(home) } },
            [] { return SaveFiles::defaultDirectory(); });
        QCOMPARE(found, folder);
        QVERIFY(!QFileInfo::exists(found)); // made only when first written

        // The kept renderings follow the same rules in the cache folder.
        const QString renderings = withEnvironment(
            { { "XDG_CACHE_HOME", absolute(xdgDataHome) }, { "HOME", absolute(home) } },
            [] { return zb::life::savedisk::renderingsDirectory(); });
        QCOMPARE(renderings,
            QString(folder).replace(".local/share/zechbold", ".cache/zechbold") + "/renderings");
    }
#endif

#ifdef Q_OS_UNIX
    // ---- Folders that others can write ---------------------------------

    // Another user who can write the save folder, or a folder on the way
    // to it, could plant a link there that the next write follows into one
    // of the player's own files: nothing is written, and the player is told
    // why. A shared folder like /tmp keeps others from what it holds of the
    // player's, and a link of the player's own, among folders only they can
    // write, is followed.
    void aFolderThatOthersCanWriteTakesNoSave_data()
    {
        // An entry is either a path with an octal mode, optionally followed by "group" or
        // "nobody", or a path, an arrow and a link target. A parent has to come before what lies
        // in it, because the entries are carried out one by one.
        QTest::addColumn<QStringList>("layout"); // made in this order under the test folder
        QTest::addColumn<QString>("saveFolder");
        QTest::addColumn<bool>("refused");
        QTest::newRow("the save folder open to all")
            << QStringList { "zechbold 0777" } << "zechbold" << true;
        // The sticky bit stops others from removing or renaming what is not theirs, but they can
        // still add entries, such as a link under a name the game is about to use. So it is enough
        // for a folder on the way, but not for the save folder itself.
        QTest::newRow("the save folder open to all, with the sticky bit")
            << QStringList { "zechbold 1777" } << "zechbold" << true;
        QTest::newRow("the save folder open to its group")
            << QStringList { "zechbold 0770 group" } << "zechbold" << true;
        QTest::newRow("a folder on the way open to all")
            << QStringList { "shared 0777", "shared/zechbold 0700" } << "shared/zechbold" << true;
        QTest::newRow("a folder on the way open to all, the save folder yet to be made")
            << QStringList { "shared 0777" } << "shared/data/zechbold" << true;
        QTest::newRow("a shared sticky folder holding the player's own")
            << QStringList { "shared 1777", "shared/zechbold 0700" } << "shared/zechbold" << false;
        QTest::newRow("a shared sticky folder, the save folder yet to be made")
            << QStringList { "shared 1777" } << "shared/zechbold" << false;
        // The link leads to a private folder, so checking only where it ends would find nothing
        // wrong. What counts is that anybody could have placed the link, or could replace it.
        QTest::newRow("a link planted in a folder open to all")
            << QStringList { "own 0700", "shared 0777", "shared/zechbold -> ../own" }
            << "shared/zechbold" << true;
        QTest::newRow("the player's link to a folder open to all")
            << QStringList { "shared 0777", "data 0700", "data/zechbold -> ../shared" }
            << "data/zechbold" << true;
        // The links and folders on this way can be changed by the player alone, so the save goes
        // through.
        QTest::newRow("the player's link into a sync folder of theirs") << QStringList {
            "sync 0700", "sync/zechbold 0700", "data 0700", "data/zechbold -> ../sync/zechbold"
        } << "data/zechbold" << false;
        // The first link and the final folder are private, yet the way between them passes a link
        // in the open folder. The check has to look at each step of the way, not just at its start
        // and its end.
        QTest::newRow("a link by a relative way through a folder open to all")
            << QStringList { "own 0700", "shared 0777", "shared/own -> ../own", "data 0700",
                   "data/zechbold -> ../shared/own" }
            << "data/zechbold" << true;
        // Mode 0755 lets nobody but the owner write, so it is the owner that leads to the refusal.
        // The folder's rights alone would pass.
        QTest::newRow("a folder of another user")
            << QStringList { "zechbold 0755 nobody" } << "zechbold" << true;
    }
    void aFolderThatOthersCanWriteTakesNoSave()
    {
        QFETCH(QStringList, layout);
        QFETCH(QString, saveFolder);
        QFETCH(bool, refused);
        for (const QString &entry : layout) {
            const QStringList parts = entry.split(' ');
            const QString path = m_folder + '/' + parts[0];
            if (parts[1] == "->") {
                // A relative target counts from the folder that holds the link, so "../own" in
                // shared/zechbold means own in the test folder.
                QVERIFY(QFile::link(parts[2], path));
                continue;
            }
            QVERIFY(QDir().mkpath(path));
            // The mode is set in a step of its own, because the umask takes bits away when a
            // folder is made but does not affect chmod(). The text is read as octal: "1777" gives
            // the sticky bit and full rights for all.
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), parts[1].toUInt(nullptr, 8)), 0);
            if (!parts.value(2).isEmpty()) {
                // A group of others, not the user's own; or another user.
                if (::getuid() != 0)
                    QSKIP("Giving a folder to another user or group needs root.");
                // An owner of -1 tells chown() to leave the owner unchanged, so a "group" entry
                // changes the group alone. Both kinds of entry get group 65534.
                const uid_t owner = parts[2] == "nobody" ? 65534 : uid_t(-1);
                QCOMPARE(::chown(QFile::encodeName(path).constData(), owner, 65534), 0);
            }
        }
        const QString folder = m_folder + '/' + saveFolder;
        SaveFiles saves(folder);
        const QStringList before = snapshot(folder);
        const auto saved = saves.writeStatus("0", "0", "0", 2, 50, 50);
        const auto named = saves.appendName("Rex");
        if (!refused) {
            QVERIFY2(saved.ok && named.ok, qPrintable(saved.error + named.error));
            // The folder comes back as it was given, not with its links resolved: in the row with
            // the sync folder this is data/zechbold and not sync/zechbold.
            QCOMPARE(saves.privateDirectory(), folder);
            return;
        }
        // Both writes were tried before anything is checked, so the snapshot below covers the two
        // of them together.
        QVERIFY(!saved.ok && !named.ok);
        QCOMPARE(saved.error,
            "Der Spielstand konnte nicht gespeichert werden: Auch andere Benutzer können in den "
            "Ordner "
                + folder
                + " oder einen Ordner auf dem Weg dorthin schreiben. Dort legt Zechbold "
                  "keinen Spielstand ab.");
        QVERIFY(snapshot(folder) == before);
        // Nor does the game keep anything else there.
        QCOMPARE(saves.privateDirectory(), QString());
    }

    // A save file that is a link out of its folder would have the write go
    // to wherever it points: nothing is written through it.
    void aSaveFileThatLinksOutOfItsFolderIsNotWrittenThrough_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("target"); // relative to the save folder
        QTest::newRow("save") << "save"
                              << "../precious";
        QTest::newRow("name") << "name"
                              << "../precious";
        // The target does not exist, so a plain test for existence reports that the save file is
        // missing. Creating it then would follow the link and make a new file outside the folder.
        QTest::newRow("ensure, a link to nowhere") << "ensure"
                                                   << "../missing";
        QTest::newRow("name, a link to nowhere") << "name"
                                                 << "../missing";
        QTest::newRow("save, an absolute link") << "save"
                                                << "<absolute>";
    }
    void aSaveFileThatLinksOutOfItsFolderIsNotWrittenThrough()
    {
        QFETCH(QString, operation);
        QFETCH(QString, target);
        const QString folder = m_folder + "/zechbold";
        QVERIFY(QDir().mkpath(folder));
        writeBytes(m_folder + "/precious", "the player's own");
        // The absolute path is known only once init() has made the folder, so the row carries a
        // mark that is replaced here.
        if (target == "<absolute>")
            target = m_folder + "/precious";
        SaveFiles saves(folder);
        const QString file = operation == "name" ? saves.namePath() : saves.statusPath();
        QVERIFY(QFile::link(target, file));
        const auto result = operation == "save" ? saves.writeStatus("0", "0", "0", 2, 50, 50)
            : operation == "name"               ? saves.appendName("Rex")
                                                : saves.ensureStatusFile();
        QVERIFY(!result.ok);
        // Only the end is compared, because the beginning differs with the operation while the
        // reason is the same for all rows.
        QVERIFY2(
            result.error.endsWith(": Die Datei " + file
                + " ist ein Verweis aus ihrem Ordner hinaus. Dorthin schreibt Zechbold nicht."),
            qPrintable(result.error));
        QCOMPARE(bytesOf(m_folder + "/precious"), QByteArray("the player's own"));
        QVERIFY(!QFileInfo::exists(m_folder + "/missing"));
    }
#endif

    // ---- Old saves ------------------------------------------------------

    // A pet that an older version kept in the root of the drive is copied
    // into the new folder once, while that folder does not exist yet; the
    // old files stay as they are.
    void oldSavesAreCopiedOnceIntoANewFolder_data()
    {
        // A name that ends in a slash asks for a folder of that name in the old place, instead of
        // a file.
        QTest::addColumn<QStringList>("old"); // the files in the old place
        QTest::addColumn<bool>("folderExists"); // the new folder before
        QTest::addColumn<QStringList>("copied");
        const QStringList both { "stat.sav", "drobelk.sav" };
        QTest::newRow("both files") << both << false << both;
        QTest::newRow("the name only")
            << QStringList { "drobelk.sav" } << false << QStringList { "drobelk.sav" };
        QTest::newRow("nothing there") << QStringList() << false << QStringList();
        // The existing folder is empty, so its mere presence prevents the copy, not the files in
        // it.
        QTest::newRow("the new folder exists already") << both << true << QStringList();
        // One unusable entry does not stop the others: the folder is passed over and the name is
        // still copied.
        QTest::newRow("a folder in place of a file")
            << QStringList { "stat.sav/", "drobelk.sav" } << false << QStringList { "drobelk.sav" };
    }
    void oldSavesAreCopiedOnceIntoANewFolder()
    {
        QFETCH(QStringList, old);
        QFETCH(bool, folderExists);
        QFETCH(QStringList, copied);
        const QString root = m_folder + "/root";
        const QString folder = m_folder + "/data/zechbold";
        QVERIFY(QDir().mkpath(root));
        const QMap<QString, QByteArray> bytes { { "stat.sav", exampleRecord },
            { "drobelk.sav", "\"Alter Sack\"\r\n\"Bert\"\r\n" } };
        for (const QString &file : old) {
            if (file.endsWith('/'))
                QVERIFY(QDir().mkpath(root + "/" + file + "inside"));
            else
                writeBytes(root + "/" + file, bytes[file]);
        }
        if (folderExists)
            QVERIFY(QDir().mkpath(folder));
        const QStringList before = snapshot(root);

        // The return value tells whether anything was copied. It is true for the name alone and
        // false when there was nothing to copy or the new folder existed.
        QCOMPARE(zb::life::savedisk::copyOldSaves(root, folder, { "stat.sav", "drobelk.sav" }),
            !copied.isEmpty());
        QVERIFY(snapshot(root) == before);
        if (copied.isEmpty()) {
            // When there is nothing to copy, the new folder must not be created either. An empty
            // one would count as existing at the next start and block a later copy.
            QCOMPARE(QFileInfo::exists(folder), folderExists);
            if (folderExists)
                QVERIFY(QDir(folder).isEmpty());
            return;
        }
        QStringList found = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        found.sort();
        copied.sort();
        QCOMPARE(found, copied);
        for (const QString &file : copied) {
            QCOMPARE(bytesOf(folder + "/" + file), bytes[file]);
            // The copies have to be writable, because the next save or birth changes them.
            QVERIFY(QFileInfo(folder + "/" + file).isWritable());
        }
        // Nothing is left beside the new folder, and a second start copies
        // nothing, even when the pet was forgotten in the meantime.
        QCOMPARE(QDir(m_folder + "/data").entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList { "zechbold" });
        // Deleting both files leaves the new folder in place but empty. That folder is the sign
        // that the copy was made once, so a pet the player has given up does not return from the
        // old place.
        SaveFiles saves(folder);
        QVERIFY(saves.deleteStatusFile());
        QVERIFY(saves.deleteNameFile());
        QVERIFY(!zb::life::savedisk::copyOldSaves(root, folder, { "stat.sav", "drobelk.sav" }));
        QVERIFY(QDir(folder).isEmpty());
    }

    // The copied pet is the one the game continues.
    void aCopiedPetReadsAsTheOldOne()
    {
        const QString root = m_folder + "/root";
        QVERIFY(QDir().mkpath(root));
        writeBytes(root + "/stat.sav", exampleRecord);
        // The ö is the single byte f6, as in an old file. The copy must carry it over unchanged,
        // and readName() then has to decode it.
        writeBytes(root + "/drobelk.sav", "\"J\xf6rg\"\r\n");
        // The old status file is made read-only, so a copy that takes over the permissions as well
        // would be read-only too.
        QFile::setPermissions(root + "/stat.sav", QFile::ReadOwner | QFile::ReadUser);
        const QString folder = m_folder + "/zechbold";
        QVERIFY(zb::life::savedisk::copyOldSaves(root, folder, { "stat.sav", "drobelk.sav" }));
        SaveFiles saves(folder);
        QCOMPARE(saves.readName(keep), QStringLiteral("Jörg"));
        const auto items = saves.readStatus();
        QVERIFY(items);
        QCOMPARE(listOf(*items), QStringList({ "00", "5", "42", "2.25", "50", "55" }));
        // An old file that was read-only does not keep the pet from being
        // saved.
        const auto saved = saves.writeStatus("00", "5", "43", 2.25f, 50.f, 55.f);
        QVERIFY2(saved.ok, qPrintable(saved.error));
        // The old file still says 42 although 43 was just saved, so the new one is a copy of its
        // own and not a link to the old.
        QCOMPARE(bytesOf(root + "/stat.sav"), exampleRecord);
    }

    // Without a folder, as when no home folder is known, nothing is read,
    // least of all from the working directory, and writing says why not.
    void withoutAFolderNothingIsReadAndWritingIsRefused()
    {
        const QString here = QDir::currentPath();
        // The working directory is moved to a folder with real save files. If the empty folder
        // name were joined with the file names, the relative paths would find exactly these, and
        // the reads below would return a pet.
        QVERIFY(QDir::setCurrent(m_folder));
        writeBytes("stat.sav", exampleRecord);
        writeBytes("drobelk.sav", "\"Rex\"\r\n");
        SaveFiles nowhere { QString() };
        QCOMPARE(nowhere.readStatus(), std::nullopt);
        QCOMPARE(nowhere.readName(keep), std::nullopt);
#ifdef Q_OS_WIN
        const QString why = QStringLiteral("Es ist kein Ordner für den Spielstand bekannt: "
                                           "Windows nennt keinen Ordner für Anwendungsdaten.");
#else
        const QString why = QStringLiteral("Es ist kein Ordner für den Spielstand bekannt: weder "
                                           "HOME noch die Benutzerdatenbank nennen ein "
                                           "Home-Verzeichnis.");
#endif
        const auto saved = nowhere.writeStatus("0", "0", "0", 2, 50, 50);
        const auto ensured = nowhere.ensureStatusFile();
        const auto named = nowhere.appendName("Bert");
        // The results of the writes are collected first and the directory is put back before they
        // are compared. A failing comparison returns at once, which would leave the process in a
        // folder that cleanup() is about to remove.
        QVERIFY(QDir::setCurrent(here));
        QCOMPARE(saved.error, "Der Spielstand konnte nicht gespeichert werden: " + why);
        QCOMPARE(ensured.error, "Die Spielstanddatei konnte nicht angelegt werden: " + why);
        QCOMPARE(named.error, "Der Name konnte nicht gespeichert werden: " + why);
        // Neither file in the working directory has changed, so the refused writes did not fall
        // back to a relative path.
        QCOMPARE(bytesOf(m_folder + "/stat.sav"), exampleRecord);
        QCOMPARE(bytesOf(m_folder + "/drobelk.sav"), QByteArray("\"Rex\"\r\n"));
    }
};

// Starts the tests with a QCoreApplication and no user interface, so they also run on machines
// without a display. The class is declared in a source file and not in a header, which is why the
// moc code for its slots is included after it.
QTEST_GUILESS_MAIN(TestSaveFiles)
#include "tst_savefiles.moc"
