// The pet's lifecycle in virtual time: the start-up that continues a saved
// pet or opens the birth certificate, the birth, saving, quitting, the two
// restarts, and what happens when the save files cannot be read or
// written.
#include "life/birthtime.h"
#include "lifefixture.h"
#include "mounts.h"

#include <QTemporaryDir>
#include <QTest>

using namespace zb;
using zb::testing::bytesOf;
using zb::testing::FolderMount;
using zb::testing::Run;
using zb::testing::snapshot;
using zb::testing::writeBytes;

namespace {

// The name file holds a quoted name per line, ended by CR LF. Tests compare whole files against
// these bytes, so quotes and line ends count as much as the name.
const QByteArray savedRex = "\"Rex\"\r\n";
// Six items in the fixed order of a status record: hour, minute and second as quoted texts, then
// alcohol, nicotine and satiety as bare numbers with a period. The padded "02" is deliberate: a
// start must show it as "02" and not as "2".
const QByteArray savedStatus = "\"1\"\r\n\"02\"\r\n\"3\"\r\n2.25\r\n50\r\n55\r\n";
// A file that stands for something that is not there, or a directory in
// its place.
const QByteArray none = "<none>";
// Both markers are compared by content in place(), so a test that wanted a file with exactly these
// bytes could not have one through that helper.
const QByteArray directory = "<directory>";

// The clock is compared as the label texts and not as numbers, because the texts themselves are
// saved and read back: "00" is an hour never counted, "1" one that the clock has written.
QStringList clockOf(const ui::Form1 &form)
{
    return { form.lblStunde.text(), form.lblMinute.text(), form.lblSekunde.text() };
}

// Levels with every digit a float has, so that equal texts mean equal
// values.
QStringList levelsOf(const ui::Form1 &form)
{
    QStringList levels;
    // The order alcohol, nicotine, satiety is that of the last three items of a status file, so an
    // expected list can be read against a record from left to right.
    for (const ui::Gauge *gauge : { &form.PBarPromille, &form.PBarNikotin, &form.PBarHunger })
        levels << QString::number(double(gauge->value()), 'g', 9);
    return levels;
}

// Puts one of the two save files into the state a data row asks for: absent, a directory in its
// place, or a regular file with the given bytes, which may be empty. Absent and empty are
// different cases for the start-up tests, hence the marker instead of an empty array.
void place(const QString &path, const QByteArray &content)
{
    if (content == none)
        return;
    if (content == directory) {
        QDir().mkpath(path);
        // With something inside, the directory can neither be removed as an empty one nor be
        // replaced by renaming a file over it, so it stays in the way. The file also shows up if
        // anything tampers with it between two snapshots.
        writeBytes(path + "/inside", "x");
        return;
    }
    writeBytes(path, content);
}

QString statusPath(const QTemporaryDir &dir)
{
    return dir.filePath("stat.sav");
}

QString namePath(const QTemporaryDir &dir)
{
    return dir.filePath("drobelk.sav");
}

// Takes the pet to its death the way the player does: a sip of beer too
// many.
void drinkToDeath(Run &run)
{
    // From 3.9 a single sip is fatal. The gauge is set directly to spare the test many drinks; the
    // click then goes through the game's own handling, and the six seconds let the drink run to
    // its end. The pet must have been born, since the clock stands still while the main window is
    // hidden.
    run.form()->PBarPromille.setValue(3.9f);
    run.click(run.form()->imgFlasche);
    run.seconds(6);
}

} // namespace

// Each test builds a game with Run on a temporary folder, drives it by clicks, menu choices and
// virtual seconds, and then looks at the windows, the recorded messages and the bytes on disk.
// Leaving the scope of a Run stands for the end of the program, so a second Run on the same folder
// is the next start. A slot ending in _data supplies the rows for the slot of the same name, and
// every row gets its own folder.
class TestLifecycle : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before every test function and every data row. Expected texts such as
    // "24.12.23" hold only under a fixed locale, whatever the machine is set to; a test that needs
    // another one sets it in its own body.
    void init() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    // This also runs after a failed comparison, which returns early from the test, so a locale set
    // by one row cannot leak into the next.
    void cleanup() { QLocale::setDefault(QLocale::system()); }

    void aFirstStartWithoutFilesOpensTheBirthCertificate()
    {
        QTemporaryDir dir;
        Run run(dir.path());
        // The main window comes first although it is hidden: it exists from the start, and the
        // birth certificate is opened on top of it.
        QCOMPARE(run.open(), QStringList({ "Form1", "Form3" }));
        QVERIFY(!run.form()->isShown());
        QVERIFY(run.birthCertificate()->isShown());
        QCOMPARE(run.birthCertificate()->Label4.text(), QString("24.12.23"));
        QCOMPARE(run.birthCertificate()->Label6.text(), QString("18:05:09"));
        // The death picture is made ready over the scene, still hidden.
        QVERIFY(!run.form()->imgtot.isVisible());
        QCOMPARE(run.form()->imgtot.box().topLeft(), QPoint(940, 700));
        QVERIFY(run.view.messages.empty());
        // Merely starting must not create anything, not even empty save files; those appear with
        // the birth.
        QVERIFY(snapshot(dir.path()).isEmpty());
    }

    void theBirthCertificateShowsTheMomentOfItsLatestOpening()
    {
        QTemporaryDir dir;
        Run run(dir.path());
        // The clock on the wall is moved only after the certificate has opened. Ninety virtual
        // seconds later the old date must still stand there, which rules out a certificate that
        // refreshes itself.
        run.now = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5));
        run.seconds(90);
        QCOMPARE(run.birthCertificate()->Label4.text(), QString("24.12.23"));
        run.bear("Rex");
        // Confirming "Neu" opens a second birth certificate, and that one has to take its moment
        // afresh from the changed time rather than repeat the first.
        run.choose(run.form()->Neu);
        run.click(run.restartConfirmation()->Command1);
        QCOMPARE(run.birthCertificate()->Label4.text(), QString("02.01.24"));
        QCOMPARE(run.birthCertificate()->Label6.text(), QString("03:04:05"));
    }

    void theMomentIsWrittenInTheLocalesShortForms_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << "24.12.23"
                                << "18:05:09";
        // The comparison is exact, so the space before PM has to be an ordinary one, and the hour
        // is counted to twelve without a leading zero.
        QTest::newRow("American") << QLocale(QLocale::English, QLocale::UnitedStates) << "12/24/23"
                                  << "6:05:09 PM";
        // Finnish differs from German in both parts: the year has four digits and the time is
        // separated by periods. A format with fixed colons would pass the German row and fail
        // here.
        QTest::newRow("Finnish, with its own separator")
            << QLocale(QLocale::Finnish, QLocale::Finland) << "24.12.2023"
            << "18.05.09";
    }
    void theMomentIsWrittenInTheLocalesShortForms()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, date);
        QFETCH(QString, time);
        // The two functions are called directly with the locale as an argument, without a game, so
        // the German default from init() is not what decides the result.
        const QDateTime moment = zb::testing::birthMoment();
        QCOMPARE(life::birthDateText(moment.date(), locale), date);
        QCOMPARE(life::birthTimeText(moment.time(), locale), time);
    }

    void theBirthStoresTheNameAndShowsThePet_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("nameFile");
        QTest::newRow("a name") << "Rex" << savedRex;
        // The text that the box shows before anything is typed is accepted as a name like any
        // other, and so is an empty one in the next row.
        QTest::newRow("the untouched text") << "< Name >" << QByteArray("\"< Name >\"\r\n");
        QTest::newRow("an empty name") << "" << QByteArray("\"\"\r\n");
        QTest::newRow("markup is text") << "<b>x</b>" << QByteArray("\"<b>x</b>\"\r\n");
        // In Windows-1252 the letter ü is the single byte FC, where UTF-8 would take two. The r
        // after the escape is no hexadecimal digit, so the escape ends where it should.
        QTest::newRow("umlauts, one byte each") << "Jürgen" << QByteArray("\"J\xfcrgen\"\r\n");
        // A u followed by U+0308 looks like ü but is two characters, and the file's encoding has
        // no combining mark. The name has to be composed first, and then yields the same bytes as
        // the row above.
        QTest::newRow("a letter typed as a base and a mark, the one letter")
            << QString("Ju\u0308rgen") << QByteArray("\"J\xfcrgen\"\r\n");
    }
    void theBirthStoresTheNameAndShowsThePet()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, nameFile);
        QTemporaryDir dir;
        Run run(dir.path());
        run.seconds(5); // hidden, the clock stands still
        run.bear(name);
        // Empty is not the same as absent here: bytesOf() gives "<missing>" for a file that does
        // not exist. The birth therefore creates the status file, but with no record in it until
        // the first save.
        QCOMPARE(bytesOf(statusPath(dir)), QByteArray());
        QCOMPARE(bytesOf(namePath(dir)), nameFile);
        QCOMPARE(run.open(), QStringList({ "Form1" }));
        QVERIFY(run.form()->isShown());
        // The label shows the composed form, so the expected name is composed too. This changes
        // only the row with the separate mark.
        name = name.normalized(QString::NormalizationForm_C);
        QCOMPARE(run.form()->lblName.text(), name);
        QCOMPARE(clockOf(*run.form()), QStringList({ "00", "00", "00" }));
        QCOMPARE(levelsOf(*run.form()), QStringList({ "2", "50", "50" }));
        QVERIFY(run.view.messages.empty());
        // The hover help and the death message take the name as it stands.
        run.loop.deliver([&] { run.form()->mouseMove(run.form()->imgZigarette.box().center()); });
        QCOMPARE(run.form()->lblHilfe.text(), name + " zieht an seiner Zigarette");
        drinkToDeath(run);
        QVERIFY(run.form()->Label8.text().startsWith(name + " wurde "));
    }

    // The rows follow the order in which the start-up works: the name, then the whole status
    // record, then the clock, then the levels one by one. It stops at the first thing it cannot
    // use, and the columns name, clock and levels say how far it got. Zero levels and the name
    // "Tappich" are what the form shows when nothing has been applied.
    void damagedFilesLeadToTheBirth_data()
    {
        QTest::addColumn<QByteArray>("nameFile");
        QTest::addColumn<QByteArray>("statusFile");
        // What the start-up has applied when it gives up.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("clock");
        QTest::addColumn<QStringList>("levels");
        const QStringList initialClock { "00", "00", "00" };
        const QStringList fileClock { "1", "02", "3" };
        const QStringList initialLevels { "0", "0", "0" };
        const QByteArray age = "\"1\"\r\n\"02\"\r\n\"3\"\r\n";
        // One quoted item of 1048576 digits, well formed apart from its size. It serves as a name,
        // which is cut, and as the hour of a record, which is refused.
        QByteArray hugeItem = "\"" + QByteArray(1 << 20, '7') + "\"\r\n";
        // The length is given explicitly because the bytes contain zeros, at which a plain string
        // literal would be cut off. It counts four bytes for the first group, four up to the
        // second line feed, four up to the carriage return, four letters and four last bytes: 20.
        const QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x01\xf9", 20);

        QTest::newRow("no files") << none << none << "Tappich" << initialClock << initialLevels;
        // A complete status does not help without a name: the start-up gives up before it applies
        // any of it, so even the clock stays at its initial texts.
        QTest::newRow("no name file, a complete status")
            << none << savedStatus << "Tappich" << initialClock << initialLevels;
        QTest::newRow("an empty name file")
            << QByteArray() << savedStatus << "Tappich" << initialClock << initialLevels;
        QTest::newRow("a directory for the name file")
            << directory << savedStatus << "Tappich" << initialClock << initialLevels;
        // An overlong name is shortened to the box's length and shown, not refused. The birth
        // follows only because the status file is absent.
        QTest::newRow("a huge name, no status file")
            << hugeItem << none << QString(ui::Form3::nameLength, u'7') << initialClock
            << initialLevels;
        QTest::newRow("binary garbage for a name")
            << png << none << "\u2030PNG" << initialClock << initialLevels;
        QTest::newRow("no status file")
            << savedRex << none << "Rex" << initialClock << initialLevels;
        QTest::newRow("an empty status file, born and never saved")
            << savedRex << QByteArray() << "Rex" << initialClock << initialLevels;
        QTest::newRow("a directory for the status file")
            << savedRex << directory << "Rex" << initialClock << initialLevels;
        // All six items must have been read before any of them is applied. The clock here is
        // complete and valid, yet the labels keep "00", because a record that ends early counts as
        // none.
        QTest::newRow("three lines: nothing is applied")
            << savedRex << age << "Rex" << initialClock << initialLevels;
        QTest::newRow("five lines") << savedRex << age + "2.25\r\n50\r\n"
                                    << "Rex" << initialClock << initialLevels;
        QTest::newRow("cut off in the fourth item") << savedRex << age + "2."
                                                    << "Rex" << initialClock << initialLevels;
        // The record has all six items, but the oversized first one makes the whole reading fail,
        // so the valid rest is not applied either.
        QTest::newRow("a huge first item")
            << savedRex << hugeItem + "\"02\"\r\n\"3\"\r\n2.25\r\n50\r\n55\r\n"
            << "Rex" << initialClock << initialLevels;
        QTest::newRow("binary garbage for a status")
            << savedRex << png << "Rex" << initialClock << initialLevels;
        // From here on the record can be read as six items, so the clock is applied as it stands
        // in the file. The fourth item is then no number, and the levels remain untouched.
        QTest::newRow("alcohol abc") << savedRex << age + "abc\r\n50\r\n55\r\n"
                                     << "Rex" << fileClock << initialLevels;
        QTest::newRow("alcohol 5, outside its range") << savedRex << age + "5\r\n50\r\n55\r\n"
                                                      << "Rex" << fileClock << initialLevels;
        // Levels are applied in turn: alcohol 2.25 is already on its gauge when the nicotine is
        // refused, and the valid satiety after it is no longer looked at. Hence 2.25, 0, 0.
        QTest::newRow("nicotine abc") << savedRex << age + "2.25\r\nabc\r\n55\r\n"
                                      << "Rex" << fileClock << QStringList { "2.25", "0", "0" };
        QTest::newRow("nicotine below its range")
            << savedRex << age + "2.25\r\n-1\r\n55\r\n"
            << "Rex" << fileClock << QStringList { "2.25", "0", "0" };
        QTest::newRow("satiety 101") << savedRex << age + "2.25\r\n50\r\n101\r\n"
                                     << "Rex" << fileClock << QStringList { "2.25", "50", "0" };
        // A text that some number parsers accept as infinity is refused like any other value
        // outside the gauge's range.
        QTest::newRow("satiety inf") << savedRex << age + "2.25\r\n50\r\ninf\r\n"
                                     << "Rex" << fileClock << QStringList { "2.25", "50", "0" };
        QTest::newRow("satiety with two periods")
            << savedRex << age + "2.25\r\n50\r\n55.5.5\r\n"
            << "Rex" << fileClock << QStringList { "2.25", "50", "0" };
    }
    void damagedFilesLeadToTheBirth()
    {
        QFETCH(QByteArray, nameFile);
        QFETCH(QByteArray, statusFile);
        QFETCH(QString, name);
        QFETCH(QStringList, clock);
        QFETCH(QStringList, levels);
        QTemporaryDir dir;
        place(namePath(dir), nameFile);
        place(statusPath(dir), statusFile);
        // Taken after the files are in place, so that the comparison at the end proves that a
        // start leaves damaged files exactly as it found them, for the player to rescue.
        const QStringList before = snapshot(dir.path());

        Run run(dir.path());
        QCOMPARE(run.open(), QStringList({ "Form1", "Form3" }));
        QVERIFY(!run.form()->isShown());
        QVERIFY(run.birthCertificate()->isShown());
        QCOMPARE(run.form()->lblName.text(), name);
        QCOMPARE(clockOf(*run.form()), clock);
        QCOMPARE(levelsOf(*run.form()), levels);
        QVERIFY(run.view.messages.empty());
        QCOMPARE(snapshot(dir.path()), before);
    }

    // The refused alcohol level of 5 leaves the clock already applied. The birth then sets the
    // levels to 2, 50 and 50 but does not reset the clock, so the new pet begins at the age from
    // the file.
    void theAgeFromAFileOutlivesARefusedLevelThroughTheBirth()
    {
        QTemporaryDir dir;
        const QByteArray status = "\"1\"\r\n\"02\"\r\n\"3\"\r\n5\r\n50\r\n55\r\n";
        writeBytes(namePath(dir), savedRex);
        writeBytes(statusPath(dir), status);
        Run run(dir.path());
        run.bear("Max");
        QCOMPARE(clockOf(*run.form()), QStringList({ "1", "02", "3" }));
        QCOMPARE(levelsOf(*run.form()), QStringList({ "2", "50", "50" }));
        QCOMPARE(run.form()->lblName.text(), QString("Max"));
        // A birth creates an empty status file only where there is none; an existing record keeps
        // its bytes, even one that the start-up has refused.
        QCOMPARE(bytesOf(statusPath(dir)), status);
        // The birth appends to the name file. Only a restart, which deletes it, makes room for
        // another first name.
        QCOMPARE(bytesOf(namePath(dir)), savedRex + "\"Max\"\r\n");
    }

    // Without a save the status file stays empty, so every start asks for
    // a birth again; the name file only grows, and its first name counts.
    void aBirthWithoutASaveIsAskedForAgain()
    {
        QTemporaryDir dir;
        // This Run is a temporary and ends with the statement, so the program is over right after
        // the birth, without a save.
        Run(dir.path()).bear("Rex");
        {
            Run second(dir.path());
            QVERIFY(second.birthCertificate());
            QCOMPARE(second.form()->lblName.text(), QString("Rex"));
            second.bear("Max");
            QCOMPARE(second.form()->lblName.text(), QString("Max"));
        }
        QCOMPARE(bytesOf(namePath(dir)), savedRex + "\"Max\"\r\n");
        QCOMPARE(bytesOf(statusPath(dir)), QByteArray());
        Run third(dir.path());
        QVERIFY(third.birthCertificate());
        // The second birth showed "Max" while it ran, but its name stands second in the file, and
        // the start-up reads only the first.
        QCOMPARE(third.form()->lblName.text(), QString("Rex"));
    }

    // Death is not stored: "Speichern" and "Beenden" write the clock and
    // the levels as they stand, also after death, when the hidden gauges
    // have gone on decaying, and the next start shows the pet alive.
    void aSavedPetLivesOnInTheNextRun_data()
    {
        QTest::addColumn<int>("secondsShown");
        QTest::addColumn<QString>("then"); // "", "drink" or "die", for 70 seconds more
        QTest::addColumn<bool>("quit");
        QTest::newRow("just born") << 0 << "" << false;
        QTest::newRow("a few seconds") << 7 << "" << false;
        QTest::newRow("past a minute, levels decayed") << 61 << "" << false;
        QTest::newRow("past an hour") << 3725 << "" << false;
        // One second past the minute row and two seconds into a drink, so the alcohol level is
        // caught while the drink is still going on.
        QTest::newRow("in the middle of a drink") << 62 << "drink" << false;
        QTest::newRow("quit") << 61 << "" << true;
        QTest::newRow("saved after death") << 5 << "die" << false;
        QTest::newRow("quit after death") << 5 << "die" << true;
    }
    void aSavedPetLivesOnInTheNextRun()
    {
        QFETCH(int, secondsShown);
        QFETCH(QString, then);
        QFETCH(bool, quit);
        QTemporaryDir dir;
        QStringList clock, levels;
        QByteArray saved;
        {
            Run first(dir.path());
            first.bear("Rex");
            first.seconds(secondsShown);
            if (then == "drink") {
                first.click(first.form()->imgFlasche);
                first.seconds(2);
            } else if (then == "die") {
                drinkToDeath(first);
                QVERIFY(first.form()->imgtot.isVisible());
                // Remembering the levels at death and comparing them 70 seconds later makes sure
                // that the save really happens on values that have moved on, so the row cannot
                // pass with a game that freezes at death.
                const QStringList atDeath = levelsOf(*first.form());
                first.seconds(70);
                QVERIFY(levelsOf(*first.form()) != atDeath);
            }
            clock = clockOf(*first.form());
            levels = levelsOf(*first.form());
            first.choose(quit ? first.form()->beenden : first.form()->speichern);
            // Read after the choice, whether it saved or quit, because both must write the same
            // kind of record. The next start is later compared against it to show that loading
            // does not rewrite the file.
            saved = bytesOf(statusPath(dir));
            QVERIFY(first.view.messages.empty());
            QCOMPARE(first.windows.hasEnded(), quit);
            if (!quit) {
                // A second save of the same pet writes the same bytes.
                first.choose(first.form()->speichern);
                QCOMPARE(bytesOf(statusPath(dir)), saved);
                QCOMPARE(clockOf(*first.form()), clock);
                QCOMPARE(levelsOf(*first.form()), levels);
                QVERIFY(first.form()->isShown());
            }
        }
        Run next(dir.path());
        QCOMPARE(next.open(), QStringList({ "Form1" }));
        QVERIFY(next.form()->isShown());
        QCOMPARE(next.form()->lblName.text(), QString("Rex"));
        QCOMPARE(clockOf(*next.form()), clock);
        // Equal to nine digits means that the short decimals in the file give back the very same
        // float: 1.8 is read as 1.7999999523, the value the gauge had before.
        QCOMPARE(levelsOf(*next.form()), levels);
        // A drink or a death under way is not part of the record, so the next run begins with no
        // action text and with the gauges visible.
        QCOMPARE(next.form()->lblAktion.text(), QString());
        QVERIFY(!next.form()->imgtot.isVisible());
        QVERIFY(next.form()->PBarPromille.isVisible());
        QCOMPARE(bytesOf(namePath(dir)), savedRex);
        QCOMPARE(bytesOf(statusPath(dir)), saved);
    }

    // Whatever digits the player's locale has, the clock counts in 0 to 9,
    // so the decays come at their seconds, and a save writes the age that
    // the next start reads back.
    void nativeDigitsNeitherStopTheDecaysNorSpoilTheSave_data()
    {
        // The first four locales use digits of their own for numbers. The expected separator still
        // follows the locale, so the rows tell the two apart: digits stay 0 to 9, the decimal sign
        // does not.
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("separator");
        QTest::newRow("Persian") << "fa_IR" << QStringLiteral("\u066b");
        QTest::newRow("Egyptian Arabic") << "ar_EG" << QStringLiteral("\u066b");
        QTest::newRow("Marathi") << "mr_IN"
                                 << ".";
        QTest::newRow("Bengali") << "bn_BD"
                                 << ".";
        QTest::newRow("German") << "de_DE"
                                << ",";
    }
    void nativeDigitsNeitherStopTheDecaysNorSpoilTheSave()
    {
        QFETCH(QString, locale);
        QFETCH(QString, separator);
        // Replaces the German default from init() before the game is built, so that everything it
        // creates sees this locale; cleanup() puts the system's back.
        QLocale::setDefault(QLocale(locale));
        QTemporaryDir dir;
        {
            Run run(dir.path());
            run.bear("Rex");
            // Stops two seconds short of the first alcohol decay. The pair of checks at 18 and 20
            // seconds pins the decay to its second: 2 before, 2 - 0.2 = 1.8 after, whose nearest
            // float is 1.7999999523.
            run.seconds(18);
            QCOMPARE(clockOf(*run.form()), QStringList({ "00", "00", "18" }));
            QCOMPARE(run.form()->PBarPromille.value(), 2.f);
            run.seconds(2);
            QCOMPARE(clockOf(*run.form()), QStringList({ "00", "00", "20" }));
            QCOMPARE(run.form()->PBarPromille.value(), 1.7999999523f);
            QCOMPARE(run.form()->lblPromilleSatz.text(), "1" + separator + "80");
            run.choose(run.form()->speichern);
            // The label above has the locale's separator, but the file always has a period, and
            // the digits are plain ones. Otherwise a save made under one locale could not be read
            // under another.
            QCOMPARE(bytesOf(statusPath(dir)),
                QByteArray("\"00\"\r\n\"00\"\r\n\"20\"\r\n1.8\r\n50\r\n50\r\n"));
        }
        Run next(dir.path());
        QCOMPARE(next.open(), QStringList({ "Form1" }));
        QCOMPARE(clockOf(*next.form()), QStringList({ "00", "00", "20" }));
        // Sixty seconds on from 0:20 the clock stands at 1:20 and exactly one more decay has come,
        // 1.8 - 0.2 = 1.6. This shows that the texts read from the file can be counted on.
        next.seconds(60);
        QCOMPARE(clockOf(*next.form()), QStringList({ "00", "1", "20" }));
        QCOMPARE(next.form()->PBarPromille.value(), 1.5999999046f);
    }

    // A clock text that is no whole number, say from a status file edited by
    // hand, starts again from 0 at the first tick instead of freezing the
    // clock and the decays; what is saved is the clock as it then stands.
    void aClockTextThatIsNoWholeNumberStartsAgain_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("nan") << QByteArray("nan");
        QTest::newRow("inf") << QByteArray("inf");
        QTest::newRow("-inf") << QByteArray("-inf");
        QTest::newRow("a fraction, as the German locale writes it") << QByteArray("7,5");
        // This is a whole number, but far beyond what can be counted up by one, so it is treated
        // like the texts that are no number.
        QTest::newRow("too large to count on") << QByteArray("1e300");
    }
    void aClockTextThatIsNoWholeNumberStartsAgain()
    {
        QFETCH(QByteArray, text);
        QTemporaryDir dir;
        writeBytes(namePath(dir), savedRex);
        // The hour stays valid while minute and second both carry the bad text, so the test also
        // shows that one bad label does not reset its neighbours.
        writeBytes(
            statusPath(dir), "\"2\"\r\n\"" + text + "\"\r\n\"" + text + "\"\r\n2\r\n50\r\n50\r\n");
        Run run(dir.path());
        QCOMPARE(run.open(), QStringList({ "Form1" }));
        // Both bad texts count as 0, so 61 ticks lead to one minute and one second, and the
        // minute's carry works on its own bad text as well. The decays of that minute come once
        // each: 2 to 1.8, 50 to 49.9 and 50 to 49.95.
        run.seconds(61);
        QCOMPARE(clockOf(*run.form()), QStringList({ "2", "1", "1" }));
        QCOMPARE(run.form()->PBarPromille.value(), 1.7999999523f);
        run.choose(run.form()->speichern);
        QCOMPARE(bytesOf(statusPath(dir)),
            QByteArray("\"2\"\r\n\"1\"\r\n\"1\"\r\n1.8\r\n49.9\r\n49.95\r\n"));
    }

    // The name box takes as much of a name as the start-up reads back, so
    // every name it takes is the pet's in the next run, whole; a longer
    // name, from a file written by hand, is cut to the same length and
    // the pet lives on.
    void theNameBoxTakesWhatTheStartUpReadsBack_data()
    {
        QTest::addColumn<int>("beyond"); // characters more than the box takes
        QTest::addColumn<bool>("typed"); // or written into the name file
        QTest::newRow("typed, as long as the box takes") << 0 << true;
        QTest::newRow("typed, longer") << 10 << true;
        QTest::newRow("in the file, as long as the box takes") << 0 << false;
        QTest::newRow("in the file, far longer than is read at once") << 200000 << false;
    }
    void theNameBoxTakesWhatTheStartUpReadsBack()
    {
        QFETCH(int, beyond);
        QFETCH(bool, typed);
        QTemporaryDir dir;
        int limit = 0;
        {
            Run first(dir.path());
            // The limit is asked of the box itself, so the test goes on holding if the length is
            // changed, as long as box and start-up change together.
            limit = first.birthCertificate()->txtName.maxLength();
            QVERIFY(limit > 0);
            // The first y stands exactly on the last place that fits. With a limit of 5 and 10
            // characters beyond it, the name is "xxxx" and eleven y, and must come back as
            // "xxxxy": cut one too short it loses the y, one too long it shows two.
            const QString name = QString(limit - 1, u'x') + QString(beyond + 1, u'y');
            if (typed) {
                first.bear(name);
                QCOMPARE(first.form()->lblName.text(), name.left(limit));
            } else {
                // The second name must not matter: what is cut off the long one is neither read as
                // a name nor does it make the start-up move on to "Rex".
                writeBytes(namePath(dir), "\"" + name.toLatin1() + "\"\r\n\"Rex\"\r\n");
            }
            // The first run never saves, so this record is still there for the next one. It has to
            // be complete, or the next start would open the birth certificate instead of
            // continuing.
            writeBytes(statusPath(dir), savedStatus);
        }
        Run next(dir.path());
        QCOMPARE(next.open(), QStringList({ "Form1" }));
        QCOMPARE(next.form()->lblName.text(), QString(limit - 1, u'x') + "y");
    }

    void quittingSavesAndEndsAtOnce()
    {
        QTemporaryDir dir;
        Run run(dir.path());
        run.bear("Rex");
        run.seconds(5);
        // An open info dialog would keep the program going if the main window were merely closed;
        // quitting has to end it regardless.
        run.choose(run.form()->info);
        run.choose(run.form()->beenden);
        QVERIFY(run.windows.hasEnded());
        QVERIFY(run.windows.windows().empty());
        QCOMPARE(run.view.ends, 1);
        QCOMPARE(
            bytesOf(statusPath(dir)), QByteArray("\"00\"\r\n\"00\"\r\n\"5\"\r\n2\r\n50\r\n50\r\n"));
        // Nothing runs any more.
        const std::int64_t fired = run.loop.firedCount();
        // The count of fired timers must stand still over ten more seconds, which shows that no
        // clock, decay or animation outlives the end.
        run.seconds(10);
        QCOMPARE(run.loop.firedCount(), fired);
    }

    void closingTheMainWindowSavesNothingAndAnOpenInfoDialogKeepsTheProgram()
    {
        QTemporaryDir dir;
        Run run(dir.path());
        run.bear("Rex");
        run.seconds(3);
        run.choose(run.form()->speichern);
        const QByteArray saved = bytesOf(statusPath(dir));
        // Three more seconds make the clock differ from the saved one, so a close that saved after
        // all would change the bytes compared at the end.
        run.seconds(3);
        run.choose(run.form()->info);
        run.closeControl(*run.form());
        // The program ends with its last window, not with the main one: the end is counted only
        // once the info dialog is closed too.
        QCOMPARE(run.open(), QStringList({ "Form2" }));
        QCOMPARE(run.view.ends, 0);
        run.closeControl(*run.info());
        QCOMPARE(run.view.ends, 1);
        QCOMPARE(bytesOf(statusPath(dir)), saved);
        QCOMPARE(bytesOf(namePath(dir)), savedRex);
    }

    void cancellingTheBirthEndsTheProgramAndWritesNothing_data()
    {
        QTest::addColumn<bool>("byCloseControl");
        QTest::addColumn<QByteArray>("nameFile");
        QTest::newRow("Abbrechen, no files") << false << none;
        QTest::newRow("close control, no files") << true << none;
        QTest::newRow("Abbrechen after a birth without save") << false << savedRex;
    }
    void cancellingTheBirthEndsTheProgramAndWritesNothing()
    {
        QFETCH(bool, byCloseControl);
        QFETCH(QByteArray, nameFile);
        QTemporaryDir dir;
        place(namePath(dir), nameFile);
        // In the rows without files this is an empty folder, and cancelling must leave it so; in
        // the last row the earlier name must survive.
        const QStringList before = snapshot(dir.path());
        Run run(dir.path());
        if (byCloseControl)
            run.closeControl(*run.birthCertificate());
        else
            run.click(run.birthCertificate()->Command1);
        // The hidden main window has to be closed along with the certificate. Left open, it would
        // keep the program running with nothing to see.
        QCOMPARE(run.view.logged("closed"), QStringList({ "Form3", "Form1" }));
        QVERIFY(run.windows.windows().empty());
        QCOMPARE(run.view.ends, 1);
        QCOMPARE(snapshot(dir.path()), before);
    }

    void theRestartConfirmationIsOneWindowThatCanBeDismissed_data()
    {
        QTest::addColumn<bool>("byCloseControl");
        QTest::newRow("Abbrechen") << false;
        QTest::newRow("close control") << true;
    }
    void theRestartConfirmationIsOneWindowThatCanBeDismissed()
    {
        QFETCH(bool, byCloseControl);
        QTemporaryDir dir;
        Run run(dir.path());
        run.bear("Rex");
        run.choose(run.form()->Neu);
        ui::Form4 *dialog = run.restartConfirmation();
        QVERIFY(dialog && dialog->isShown());
        run.choose(run.form()->Neu);
        // Choosing "Neu" again must give the same dialog, brought to the front, and not a second
        // one whose confirmation could restart twice.
        QCOMPARE(run.restartConfirmation(), dialog);
        QCOMPARE(run.view.logged("raised"), QStringList({ "Form4" }));
        // The pet lives on meanwhile.
        run.seconds(2);
        QCOMPARE(run.form()->lblSekunde.text(), QString("2"));
        if (byCloseControl)
            run.closeControl(*dialog);
        else
            run.click(dialog->Command2);
        QCOMPARE(run.open(), QStringList({ "Form1" }));
        QCOMPARE(bytesOf(namePath(dir)), savedRex);
        QCOMPARE(bytesOf(statusPath(dir)), QByteArray());
    }

    // What lies on disk after each restart and the birth that follows.
    void restartsLeaveTheFilesAsTheyShould_data()
    {
        QTest::addColumn<bool>("afterDeath");
        QTest::addColumn<bool>("savedBefore");
        QTest::addColumn<bool>("nextRunContinues");
        // The two restarts differ in one file. "Neu" with OK deletes the name and the status,
        // "Neustart" after death only the name. So only a pet that was saved, died and was
        // restarted leaves a record with which the next run continues.
        QTest::newRow("OK, saved before") << false << true << false;
        QTest::newRow("OK, never saved") << false << false << false;
        QTest::newRow("Neustart, saved before") << true << true << true;
        QTest::newRow("Neustart, never saved") << true << false << false;
    }
    void restartsLeaveTheFilesAsTheyShould()
    {
        QFETCH(bool, afterDeath);
        QFETCH(bool, savedBefore);
        QFETCH(bool, nextRunContinues);
        QTemporaryDir dir;
        QByteArray statusAtRestart;
        {
            Run run(dir.path());
            run.bear("Alt");
            run.seconds(4);
            if (savedBefore)
                run.choose(run.form()->speichern);
            // Either the record saved at four seconds or the empty file from the birth. It is the
            // yardstick for what "Neustart" must leave alone, both at the restart and through the
            // next birth.
            statusAtRestart = bytesOf(statusPath(dir));
            run.choose(run.form()->info);
            // Drops what the birth has logged, in particular the closing of the certificate, so
            // that the lists below hold only the windows closed by the restart, in their order.
            run.view.log.clear();
            if (afterDeath) {
                drinkToDeath(run);
                QVERIFY(run.form()->cmdNeustart.isVisible());
                run.click(run.form()->cmdNeustart);
                QCOMPARE(run.view.logged("closed"), QStringList({ "Form2", "Form1" }));
                QCOMPARE(bytesOf(statusPath(dir)), statusAtRestart);
            } else {
                run.choose(run.form()->Neu);
                run.click(run.restartConfirmation()->Command1);
                QCOMPARE(run.view.logged("closed"), QStringList({ "Form4", "Form2", "Form1" }));
                QCOMPARE(bytesOf(statusPath(dir)), QByteArray("<missing>"));
            }
            // The name file must go in both cases: births append to it, so "Neu" would otherwise
            // stand second and the next start would show "Alt".
            QCOMPARE(bytesOf(namePath(dir)), QByteArray("<missing>"));
            // A new main window, hidden, under the birth certificate.
            QCOMPARE(run.open(), QStringList({ "Form1", "Form3" }));
            QCOMPARE(run.view.ends, 0);
            QVERIFY(!run.form()->isShown());
            QCOMPARE(clockOf(*run.form()), QStringList({ "00", "00", "00" }));
            QVERIFY(!run.form()->cmdNeustart.isVisible());
            QVERIFY(run.view.messages.empty());

            run.bear("Neu");
            QCOMPARE(levelsOf(*run.form()), QStringList({ "2", "50", "50" }));
            QCOMPARE(bytesOf(namePath(dir)), QByteArray("\"Neu\"\r\n"));
            // After "Neustart" the birth finds the old status file and keeps it; after "Neu" it
            // finds none and creates an empty one.
            QCOMPARE(bytesOf(statusPath(dir)), afterDeath ? statusAtRestart : QByteArray());
        }
        // Ended without a save: the old record carries the new name.
        Run next(dir.path());
        QCOMPARE(next.form()->lblName.text(), QString("Neu"));
        QCOMPARE(next.birthCertificate() == nullptr, nextRunContinues);
        if (nextRunContinues)
            QCOMPARE(clockOf(*next.form()), QStringList({ "00", "00", "4" }));
    }

    // A restart deletes files; one that is already gone is no obstacle.
    void aRestartDoesNotMindAFileRemovedFromOutside()
    {
        QTemporaryDir dir;
        Run run(dir.path());
        run.bear("Rex");
        // Both files are taken away behind the game's back while it runs. The restart's goal is
        // that they are gone, so their absence counts as success and brings no message.
        QFile::remove(namePath(dir));
        QFile::remove(statusPath(dir));
        run.choose(run.form()->Neu);
        run.click(run.restartConfirmation()->Command1);
        QVERIFY(run.view.messages.empty());
        QCOMPARE(run.open(), QStringList({ "Form1", "Form3" }));
    }

    void aBirthThatCannotBeWrittenIsToldAndChangesNothing_data()
    {
        QTest::addColumn<QString>("blocker");
        QTest::newRow("the save directory lies under a regular file") << "parent is a file";
        QTest::newRow("a directory where the name file belongs") << "name is a directory";
        QTest::newRow("a directory where the status file belongs") << "status is a directory";
    }
    void aBirthThatCannotBeWrittenIsToldAndChangesNothing()
    {
        QFETCH(QString, blocker);
        QTemporaryDir root;
        QString saveDir = root.filePath("zechbold");
        if (blocker == "parent is a file") {
            writeBytes(root.filePath("file"), "plain");
            // The path leads through a regular file, so the directory can be neither found nor
            // created. The other rows have the directory and block a single file in it.
            saveDir = root.filePath("file/zechbold");
        } else {
            QDir().mkpath(saveDir);
            place(saveDir + (blocker == "name is a directory" ? "/drobelk.sav" : "/stat.sav"),
                directory);
        }
        // The snapshot covers the parent folder, so it would also show a save directory created on
        // the way to a failed birth.
        const QStringList before = snapshot(root.path());
        Run run(saveDir);
        run.bear("Rex");
        QCOMPARE(int(run.view.messages.size()), 1);
        const ui::Message &message = run.view.messages.front();
        QCOMPARE(message.caption, QString("Zechbold"));
        QVERIFY(message.icon == ui::Message::Icon::Warning);
        QVERIFY(!message.text.isEmpty());
        // The birth certificate stays, with what was typed, and nothing
        // else changed.
        QCOMPARE(run.open(), QStringList({ "Form1", "Form3" }));
        QVERIFY(run.birthCertificate()->isShown());
        QCOMPARE(run.birthCertificate()->txtName.text(), QString("Rex"));
        QVERIFY(!run.form()->isShown());
        QCOMPARE(run.form()->lblName.text(), QString("Tappich"));
        QCOMPARE(levelsOf(*run.form()), QStringList({ "0", "0", "0" }));
        // Matters most where the status file is the blocked one: a name file written before the
        // failure must not be left behind, or the next attempt would append a second name to it.
        QCOMPARE(snapshot(root.path()), before);
        run.click(run.birthCertificate()->Command1);
        QCOMPARE(run.view.ends, 1);
    }

    // The name file keeps Windows-1252 and ends a name at a double quote: a
    // name it would change is refused before anything is written, instead
    // of showing as "?ukasz" from the next start on.
    void aNameTheFileCannotHoldIsRefusedBeforeAnythingIsWritten_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("notHeld");
        QTest::newRow("a letter Windows-1252 lacks") << "Łukasz"
                                                     << "das Zeichen Ł";
        // The ü is in Windows-1252 and only the Ş is not, so the message names one character and
        // uses the singular.
        QTest::newRow("one of two letters lacking") << "Şükrü"
                                                    << "das Zeichen Ş";
        QTest::newRow("a double quote") << "Rex \"der Große\""
                                        << "das Zeichen \"";
        // Each character is named once, though the first occurs twice, and the plural is used for
        // two. The first lies beyond U+FFFF and takes two units in a QString, so it must not be
        // torn into halves.
        QTest::newRow("a character beyond the first plane, twice")
            << QString("Rex \U0001F37A\U0001F37A und ł") << QString("die Zeichen \U0001F37A ł");
    }
    void aNameTheFileCannotHoldIsRefusedBeforeAnythingIsWritten()
    {
        QFETCH(QString, name);
        QFETCH(QString, notHeld);
        QTemporaryDir root;
        const QStringList before = snapshot(root.path());
        // The save directory does not exist yet. The snapshot of its parent therefore shows that
        // the name is checked even before the directory is created.
        Run run(root.filePath("zechbold"));
        run.bear(name);
        QCOMPARE(int(run.view.messages.size()), 1);
        const ui::Message &message = run.view.messages.front();
        QVERIFY(message.icon == ui::Message::Icon::Warning);
        QVERIFY2(message.text.startsWith("Der Name kann so nicht gespeichert werden: Die "
                                         "Namensdatei kann "
                     + notHeld + " nicht aufnehmen."),
            qPrintable(message.text));
        QCOMPARE(snapshot(root.path()), before);
        QVERIFY(run.birthCertificate()->isShown());
        QCOMPARE(run.birthCertificate()->txtName.text(), name);
        QVERIFY(!run.form()->isShown());

        // The player writes it otherwise, and that is the pet's name.
        run.bear("Lukasz");
        QVERIFY(run.form()->isShown());
        QCOMPARE(bytesOf(root.filePath("zechbold/drobelk.sav")), QByteArray("\"Lukasz\"\r\n"));
    }

    void aSaveOrQuitThatCannotBeWrittenIsToldAndLosesNothing_data()
    {
        QTest::addColumn<QString>("blocker");
        QTest::newRow("a read-only save directory") << "read-only";
        QTest::newRow("a directory where the status file belongs") << "status is a directory";
    }
    void aSaveOrQuitThatCannotBeWrittenIsToldAndLosesNothing()
    {
        QFETCH(QString, blocker);
        QTemporaryDir root;
        const QString saveDir = root.filePath("zechbold");
        QDir().mkpath(saveDir);
        Run run(saveDir);
        run.bear("Rex");
        run.seconds(3);
        run.choose(run.form()->speichern);
        // Held in an optional because only one row mounts anything, and because the mount has to
        // outlast the failed attempts and then be released in the middle of the test.
        std::optional<FolderMount> readOnly;
        if (blocker == "read-only") {
            readOnly.emplace(FolderMount::Kind::ReadOnly, saveDir);
            // Mounting needs rights that an ordinary user lacks; the row is then skipped, as it
            // would otherwise save successfully and prove nothing.
            if (!readOnly->mounted())
                QSKIP("no read-only bind mount without root");
        } else {
            QFile::remove(saveDir + "/stat.sav");
            place(saveDir + "/stat.sav", directory);
        }
        // Taken once the obstacle is in place, so it holds the record saved at three seconds or
        // the directory put in its stead, and a failed attempt must change neither.
        const QStringList before = snapshot(root.path());
        run.seconds(3);

        run.choose(run.form()->speichern);
        run.choose(run.form()->beenden);
        // One message for each attempt, the save and the quit: neither fails silently, and neither
        // reports twice.
        QCOMPARE(int(run.view.messages.size()), 2);
        for (const ui::Message &message : run.view.messages) {
            QCOMPARE(message.caption, QString("Zechbold"));
            QVERIFY(message.icon == ui::Message::Icon::Warning);
            QVERIFY(!message.text.isEmpty());
        }
        // The game goes on: nothing ended, the pet still shown and ageing.
        QCOMPARE(run.view.ends, 0);
        QVERIFY(!run.windows.hasEnded());
        QCOMPARE(run.open(), QStringList({ "Form1" }));
        QVERIFY(run.form()->isShown());
        run.seconds(1);
        // Three seconds before the first save, three after it and one after the failed attempts
        // make 7, so no tick was lost to the messages.
        QCOMPARE(clockOf(*run.form()), QStringList({ "00", "00", "7" }));
        QCOMPARE(snapshot(root.path()), before);

        if (readOnly) {
            // Once the directory can be written again, quitting works.
            readOnly->release();
            run.choose(run.form()->beenden);
            QCOMPARE(run.view.ends, 1);
            // The game kept its state through the failures, and the late quit writes the current
            // second 7, not the 3 of the earlier save.
            QCOMPARE(bytesOf(saveDir + "/stat.sav"),
                QByteArray("\"00\"\r\n\"00\"\r\n\"7\"\r\n2\r\n50\r\n50\r\n"));
        }
    }

    // A restart that cannot delete the pet's files is told, and the pet
    // stays as it is.
    void aRestartThatCannotDeleteIsToldAndKeepsThePet()
    {
        QTemporaryDir root;
        const QString saveDir = root.filePath("zechbold");
        QDir().mkpath(saveDir);
        Run run(saveDir);
        run.bear("Rex");
        run.choose(run.form()->speichern);
        // The mount comes after birth and save, which need to write. It is released when the test
        // returns, before the temporary folder declared above it is removed, since locals are
        // destroyed in reverse order.
        const FolderMount readOnly(FolderMount::Kind::ReadOnly, saveDir);
        if (!readOnly.mounted())
            QSKIP("no read-only bind mount without root");
        const QStringList before = snapshot(root.path());
        run.choose(run.form()->Neu);
        run.click(run.restartConfirmation()->Command1);
        QCOMPARE(int(run.view.messages.size()), 1);
        QVERIFY(run.form()->isShown());
        // No certificate may open if the deletion failed: a birth on top of the old name file
        // would only append to it.
        QCOMPARE(run.birthCertificate(), nullptr);
        QCOMPARE(snapshot(root.path()), before);
    }
};

// Runs the tests with a QCoreApplication alone, so no display or window system is needed; the
// windows exist only as the game's own objects.
QTEST_GUILESS_MAIN(TestLifecycle)
#include "tst_lifecycle.moc"
