// The text form of the save files, without a disk: Windows-1252 bytes,
// items and their reading, and the levels as numbers.
#include "filebytes.h"
#include "life/savetext.h"
#include "ui/form3.h"

#include <QBuffer>
#include <QLocale>
#include <QTest>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>

using namespace zb::life::savetext;
using zb::testing::exampleRecord;
using zb::testing::hex;

namespace {

// As much of a name as the start-up reads: what the name box takes.
constexpr qsizetype keep = zb::ui::Form3::nameLength;

// Compares the bytes, not the values: 0 and -0 are equal under == but differ here, so a lost minus
// sign on a zero is noticed.
bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The characters of the bytes 80 to 9F.
const char16_t highCharacters[32]
    = { 0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
          0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
          0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178 };

} // namespace

// Qt Test calls each function ending in _data first and then runs the function of the same name
// once for each row it added. The column names and types given there have to match the QFETCH
// lines. Expected results are spelled out as bytes or texts, and a QBuffer takes the place of a
// file.
class TestSaveText : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function and each row. The default locale is shared by the whole
    // process, so a test that fails while another one is set can't pass it on to the next.
    void init() { QLocale::setDefault(QLocale::c()); }

    // ---- Windows-1252 ---------------------------------------------------

    // The bytes 80 to 9F are where Windows-1252 differs from Latin-1; the
    // five it leaves unassigned stand for the control characters of the
    // same number, so that every byte comes back as itself.
    void theBytes80To9FAreWindows1252s_data()
    {
        QTest::addColumn<int>("byte");
        // One row for each of the 32 bytes, tagged 80 to 9F. The + binds tighter than the <<, so
        // the sum goes into the column as one int.
        for (int i = 0; i < 32; ++i)
            QTest::addRow("%02X", 0x80 + i) << 0x80 + i;
    }
    void theBytes80To9FAreWindows1252s()
    {
        QFETCH(int, byte);
        const QByteArray bytes(1, char(byte));
        // The table starts at byte 80: byte 80 takes entry 0, the euro sign, and byte 9F takes
        // entry 31, U+0178.
        const QString character(QChar(highCharacters[byte - 0x80]));
        QCOMPARE(decode(bytes), character);
        QCOMPARE(encode(character), bytes);
    }

    // Every other byte is the character of the same number, and no other
    // character has a byte.
    void theOtherBytesAreLatin1AndNothingElseHasOne()
    {
        for (int b = 0; b < 256; ++b) {
            // The 32 bytes from 80 to 9F have their own test above, which leaves 224 here.
            if (b >= 0x80 && b < 0xA0)
                continue;
            const QByteArray bytes(1, char(b));
            QCOMPARE(decode(bytes), QString(QChar(char16_t(b))));
            QCOMPARE(encode(QString(QChar(char16_t(b)))), bytes);
        }
        // The table also holds U+0081, U+008D, U+008F, U+0090 and U+009D, so these count as
        // characters that have a byte.
        const std::set<char16_t> inTable(std::begin(highCharacters), std::end(highCharacters));
        // The counter is an int because a char16_t would wrap from FFFF to 0 and never reach the
        // end. The range takes in the surrogates D800 to DFFF, each encoded alone and expected to
        // give a question mark.
        for (int c = 0x80; c < 0x10000; ++c) {
            // Skips what does have a byte: A0 to FF by number, the rest by the table. U+0080 is
            // not skipped; byte 80 belongs to the euro sign, so that control character has to
            // become a question mark.
            if ((c >= 0xA0 && c < 0x100) || inTable.count(char16_t(c)))
                continue;
            // Compared by hand so that a failure names the character, for example U+0100, where a
            // plain comparison would show just the two byte strings.
            if (encode(QString(QChar(char16_t(c)))) != "?")
                QFAIL(qPrintable(QStringLiteral("U+%1 has a byte").arg(c, 4, 16, QChar(u'0'))));
        }
    }

    void windows1252IsTheEncodingInBothDirections()
    {
        QCOMPARE(encode(QStringLiteral("€“é")), hex("8093e9"));
        QCOMPARE(decode(hex("8093e9")), QStringLiteral("€“é"));
        QCOMPARE(encode(QStringLiteral("üßÄ")), hex("fcdfc4"));
        // Every byte stands for one character and comes back as itself.
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        const QString text = decode(all);
        // Checked before the way back, so that a byte decoded to nothing or to two characters
        // shows up here as a wrong count.
        QCOMPARE(text.size(), 256);
        QCOMPARE(encode(text), all);
    }

    void aCharacterWindows1252CannotHoldIsWrittenAsAQuestionMark_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("a Latin letter beyond Latin-1") << QStringLiteral("Ā") << hex("3f");
        // The emoji takes two UTF-16 units, a surrogate pair, but gives a single 3f between 61 and
        // 62.
        QTest::newRow("an emoji is one character") << QStringLiteral("a😀b") << hex("613f62");
        // A high surrogate as the last unit has no partner after it, and the encoder still has to
        // write one question mark for it.
        QTest::newRow("a lone surrogate at the end")
            << QStringLiteral("a") + QChar(0xd800) << hex("613f");
        QTest::newRow("a lone surrogate inside")
            << QChar(0xdc00) + QStringLiteral("a") << hex("3f61");
        // 1a is a character of its own and passes through unchanged; the Omega next to it is what
        // turns into 3f.
        QTest::newRow("a real control byte stays")
            << QStringLiteral("\x1a") + QStringLiteral("Ω") << hex("1a3f");
        QTest::newRow("mixed with holdable ones") << QStringLiteral("Zoë→€") << hex("5a6feb3f80");
    }

    void aCharacterWindows1252CannotHoldIsWrittenAsAQuestionMark()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(encode(text), bytes);
    }

    void theStatusRecordIsWrittenByteForByte_data()
    {
        QTest::addColumn<QStringList>("clock");
        QTest::addColumn<float>("alcohol");
        QTest::addColumn<float>("nicotine");
        QTest::addColumn<float>("satiety");
        QTest::addColumn<QByteArray>("bytes");
        // The length follows from the form: three quoted lines of 6, 5 and 6 bytes, then the
        // levels with 6, 4 and 4, each count including CR and LF, 31 in all.
        QTest::newRow("the 31-byte example")
            << QStringList { "00", "5", "42" } << 2.25f << 50.f << 55.f << exampleRecord;
        QTest::newRow("range ends") << QStringList { "0", "0", "0" } << 0.f << 100.f << 4.f
                                    << QByteArray("\"0\"\r\n\"0\"\r\n\"0\"\r\n0\r\n100\r\n4\r\n");
        // The levels are written with the fewest digits that identify the float. Widening 49.9f to
        // a double and printing that in full would give a longer number than 49.9.
        QTest::newRow("a level without a short decimal form")
            << QStringList { "1", "59", "59" } << 0.1999998540f << 49.9f << 0.1f
            << QByteArray("\"1\"\r\n\"59\"\r\n\"59\"\r\n0.19999985\r\n49.9\r\n0.1\r\n");
        // Empty clock texts keep their lines as a pair of quotes, so the levels stay on lines four
        // to six. The exponent has a small e and two digits.
        QTest::newRow("a tiny level in exponent form")
            << QStringList { "", "", "" } << 1e-7f << 1.8f << 99.75f
            << QByteArray("\"\"\r\n\"\"\r\n\"\"\r\n1e-07\r\n1.8\r\n99.75\r\n");
        // The clock texts are not read as numbers. They pass through the same encoding as names,
        // so ü becomes the byte fc and Omega a question mark.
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
        QCOMPARE(statusRecord(clock[0], clock[1], clock[2], alcohol, nicotine, satiety), bytes);
    }

    void aGermanLocaleStillWritesThePeriod()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // Shows that the German default is really in force. Without this the comparisons below
        // could pass without having tested anything.
        QCOMPARE(QLocale().toString(2.25), QStringLiteral("2,25"));
        QCOMPARE(statusRecord("00", "5", "42", 2.25f, 50.f, 55.f), exampleRecord);
        QCOMPARE(convertLevel(u"2.25"), std::optional<float>(2.25f));
        // The decimal comma is refused even while the locale would accept it, so a file reads the
        // same on any system.
        QCOMPARE(convertLevel(u"2,25"), std::nullopt);
        // A failed comparison above returns before this line; init() then restores the locale.
        QLocale::setDefault(QLocale::c());
    }

    // One level that is NaN or infinite, whether the first or the second, voids the whole record
    // instead of leaving a gap in it. Its text could not be read back either, as convertLevel
    // refuses nan and inf.
    void aLevelThatIsNoNumberMakesNoRecord()
    {
        QCOMPARE(statusRecord("1", "1", "1", std::numeric_limits<float>::quiet_NaN(), 50, 50),
            std::nullopt);
        QCOMPARE(statusRecord("1", "1", "1", 2, std::numeric_limits<float>::infinity(), 50),
            std::nullopt);
    }

    // ---- Items --------------------------------------------------------

    void aNameIsOneQuotedLine_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("Rex") << QStringLiteral("Rex") << hex("22526578220d0a");
        QTest::newRow("empty") << QString() << hex("22220d0a");
        QTest::newRow("umlauts, one byte each") << QStringLiteral("Müß") << hex("224dfcdf220d0a");
        QTest::newRow("a comma") << QStringLiteral("a,b") << hex("22612c62220d0a");
        // The inner quote goes out as a plain 22 between 61 and 62, neither doubled nor marked
        // with a backslash.
        QTest::newRow("a double quote, not escaped")
            << QStringLiteral("a\"b") << hex("22612262220d0a");
        QTest::newRow("the untouched box text")
            << QStringLiteral("< Name >") << QByteArray("\"< Name >\"\r\n");
    }

    void aNameIsOneQuotedLine()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QCOMPARE(textItemLine(name), bytes);
    }

    // The name is read as it streams in, in pieces: an item's end may lie
    // in a later piece than its beginning, even between CR and LF, and at
    // most `keep` characters are held.
    void theFirstItemIsReadWhateverItsLength_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("keep");
        QTest::addColumn<std::optional<QString>>("item");
        // The reader takes readLimit bytes at a time, so the rows below use this length to put an
        // item's end just before, on or after the border between two pieces.
        const qsizetype piece = readLimit;
        auto text = [](qsizetype size, char c) { return std::optional(QString(size, QChar(c))); };
        QTest::newRow("quoted, cut to keep")
            << QByteArray("\"Rexiander\"\r\n") << 3 << std::optional<QString>("Rex");
        // The blanks at the cut stay because an x follows them. In the next row nothing but blanks
        // follows, so they are trailing and go. The reader therefore has to look past the kept
        // four characters before it can settle the result.
        QTest::newRow("unquoted, cut to keep, the blanks inside stay")
            << QByteArray("Re  x\r\n") << 4 << std::optional<QString>("Re  ");
        QTest::newRow("unquoted, trailing blanks beyond keep go")
            << QByteArray("Re     \r\n") << 4 << std::optional<QString>("Re");
        // With keep at 0 an item that exists gives an empty text, while input of blanks alone
        // gives no value at all. Callers can tell the two apart.
        QTest::newRow("nothing kept of an item")
            << QByteArray("\"Rex\"") << 0 << std::optional<QString>("");
        QTest::newRow("nothing kept, no item")
            << QByteArray("   ") << 0 << std::optional<QString>();
        // The a's fill the first piece up to its last byte, which is the CR; the LF opens the
        // second piece. The pair must still end the item, with no CR left in it.
        QTest::newRow("CR LF split between two pieces")
            << QByteArray(piece - 1, 'a') + "\r\nb" << int(piece + 10) << text(piece - 1, 'a');
        // The same position, but a b follows the CR. A CR alone ends nothing, so it becomes part
        // of the item, which runs on to the real CR LF.
        QTest::newRow("a CR without LF at a piece's end") << QByteArray(piece - 1, 'a')
                + "\rb\r\n" << int(piece + 10) << std::optional(QString(piece - 1, u'a') + "\rb");
        QTest::newRow("a comma in the second piece")
            << QByteArray(piece + 5, 'a') + ",b" << int(piece + 10) << text(piece + 5, 'a');
        // A first piece made up of blanks is not the end of the input: the reader has to go on to
        // the next piece.
        QTest::newRow("blanks up to a piece's end, then the name")
            << QByteArray(piece, ' ') + "\"Rex\"" << 10 << std::optional<QString>("Rex");
        QTest::newRow("blanks over the pieces after the kept part go") << QByteArray("ab")
                + QByteArray(3 * piece, ' ') + "\r\n" << 5 << std::optional<QString>("ab");
        // Inside quotes CR LF is ordinary text. With no closing quote the item takes in the line
        // end and all that follows.
        QTest::newRow("a quote left open runs to the end")
            << QByteArray("\"Rex\r\nBert") << 100 << std::optional<QString>("Rex\r\nBert");
        QTest::newRow("a lone CR at the end")
            << QByteArray("Rex\r") << 100 << std::optional<QString>("Rex\r");
    }

    void theFirstItemIsReadWhateverItsLength()
    {
        QFETCH(QByteArray, bytes);
        // This local hides the constant of the same name at the top; the limit here comes from the
        // row.
        QFETCH(int, keep);
        QFETCH(std::optional<QString>, item);
        // The buffer works on the byte array itself and does not copy it, so the array has to
        // outlive it.
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QCOMPARE(readFirstItem(buffer, keep), item);
        // Agrees with the reader of whole files, which holds everything.
        const auto first = ItemReader(decode(bytes)).next();
        // The whole-file reader does not cut, so its item is cut here: Rexiander with keep 3
        // becomes Rex. No item stays no item.
        QCOMPARE(first ? std::optional(first->left(keep)) : std::nullopt, item);
    }

    // Reading stops once the kept part of the name is known: a name file
    // larger than memory is no trouble.
    void readingTheNameStopsOnceItIsKnown()
    {
        // Ten pieces of text behind an opening quote that is never closed: a reader looking for
        // the item's end would run through all of it.
        QByteArray bytes = "\"" + QByteArray(10 * readLimit, 'n');
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QCOMPARE(readFirstItem(buffer, 100), QString(100, u'n'));
        // The position shows that exactly one piece was taken, which already holds the 100
        // characters.
        QCOMPARE(buffer.pos(), readLimit);
    }

    // The same text is read twice, once as a complete file and once as the beginning of a longer
    // one. In a beginning, an item counts only if nothing that might follow could change it.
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
        // The closing quote settles the item, so it is returned in both cases; the rest of the
        // line belongs to no item.
        QTest::newRow("a closed quote whose line is cut")
            << QStringLiteral("\"a\" rest") << QStringList { "a" } << QStringList { "a" };
    }

    void theItemReaderRefusesItemsCutByTheEndOfABeginning()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, whole);
        QFETCH(QStringList, beginning);
        for (bool complete : { true, false }) {
            // With complete set to false, next() returns no value at an undecided item, which ends
            // the loop just as the end of the text does.
            ItemReader reader(text, complete);
            QStringList items;
            while (auto item = reader.next())
                items << *item;
            QCOMPARE(items, complete ? whole : beginning);
        }
    }

    // ---- Levels -------------------------------------------------------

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
        // 16777217 lies exactly between the floats 16777216 and 16777218; the tie goes to the one
        // with the even last bit.
        QTest::newRow("16777217 rounds to even") << "16777217" << ok(16777216.f);
        QTest::newRow("the decay's 0.19999985") << "0.19999985" << ok(0.1999998540f);
        QTest::newRow("many digits") << "2.2500000000000000000000000000001" << ok(2.25f);
        QTest::newRow("the largest float")
            << "3.4028235e38" << ok(std::numeric_limits<float>::max());
        QTest::newRow("the smallest float")
            << "1e-45" << ok(std::numeric_limits<float>::denorm_min());
        // Too small is not an error, unlike too large: 1e-50 becomes 0, while 1e999 further down
        // is refused.
        QTest::newRow("too small rounds to zero") << "1e-50" << ok(0.f);
        QTest::newRow("zeros with a huge exponent") << "0.000e99999" << ok(0.f);
        QTest::newRow("abc") << "abc" << refused;
        QTest::newRow("empty") << "" << refused;
        QTest::newRow("a comma") << "2,25" << refused;
        // A plus sign is refused in front of the number but accepted in the exponent, as in 1e+08
        // above.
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
        // This fits a double but lies above the largest float, about 3.4028235e38, so the range
        // has to be judged in single precision.
        QTest::newRow("just above the largest float") << "3.5e38" << refused;
        QTest::newRow("a huge exponent") << "1e99999999999999999999" << refused;
        // These are digits to Unicode, but a level takes ASCII digits alone.
        QTest::newRow("full-width digits") << QStringLiteral("１２") << refused;
        QTest::newRow("Arabic-Indic digits") << QStringLiteral("٣") << refused;
    }

    void levelItemsConvertToSinglePrecision()
    {
        QFETCH(QString, item);
        QFETCH(std::optional<float>, level);
        const auto converted = convertLevel(item);
        // Has to come first: it ends the test on a mismatch, so the dereference below always finds
        // a value.
        QCOMPARE(converted.has_value(), level.has_value());
        if (level)
            QVERIFY2(sameBits(*converted, *level), qPrintable(formatLevel(*converted)));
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
        // 1.8 is not exact in binary; its nearest float is about 1.7999999523, so the shortest
        // text that leads back to it is 1.8.
        QTest::newRow("2 minus 0.2 in single precision") << 1.7999999523f << "1.8";
        QTest::newRow("a tiny level") << 1e-7f << "1e-07";
        QTest::newRow("a large one") << 1e8f << "1e+08";
        QTest::newRow("negative") << -0.25f << "-0.25";
    }

    void aLevelIsWrittenInItsShortestForm()
    {
        QFETCH(float, level);
        QFETCH(QString, text);
        QCOMPARE(formatLevel(level), text);
    }

    void everyFiniteFloatComesBackFromItsWrittenForm()
    {
        // A sweep over the whole range of bit patterns, and every level the
        // gauges can reach in steps of their decays and actions.
        int checked = 0;
        // The Qt Test macros return from the lambda, not from the test. After a failure the loops
        // go on, the test still counts as failed, and the counter leaves that value out.
        auto check = [&](float value) {
            const QString text = formatLevel(value);
            const auto back = convertLevel(text);
            if (!back || !sameBits(*back, value))
                QFAIL(qPrintable(QStringLiteral("%1 came back wrong").arg(text)));
            // No zero may end the digits after a period, judged without the exponent: 2.50 would
            // fail, while 50 and 1e-10 pass because they have no period.
            QVERIFY2(
                !text.contains(u'.') || !text.section(u'e', 0, 0).endsWith(u'0'), qPrintable(text));
            ++checked;
        };
        // 7f800000 is the pattern of infinity, so the patterns below it are the finite floats from
        // 0 up. The step of 16411 picks 130346 of them, each checked with both signs; the first
        // pair is 0 and -0.
        for (quint64 bits = 0; bits < 0x7f800000u; bits += 16411) {
            float value;
            const quint32 pattern = quint32(bits);
            std::memcpy(&value, &pattern, sizeof value);
            check(value);
            check(-value);
        }
        // Each step subtracts in double precision and rounds to a float, so rounding errors add up
        // from level to level as they do not in a list of exact tenths.
        for (float level = 4.f; level >= 0.f; level = float(double(level) - 0.2))
            check(level);
        // A quarter is exact in binary, so this visits 401 exact levels from 100 down to 0.
        for (float level = 100.f; level >= 0.f; level = float(double(level) - 0.25))
            check(level);
        // Guards against a sweep that ends early or hardly runs; a full one makes over 260000
        // checks.
        QVERIFY(checked > 100000);
    }
};

// Starts without a GUI application, so no display is needed. The moc include below is required
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestSaveText)
#include "tst_savetext.moc"
