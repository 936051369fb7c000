// Levels, gauges, readouts and the status colours of the caption tiles.
#include "petfixture.h"
#include "sim/levels.h"
#include "sim/numbers.h"
#include "sim/ticks.h"

#include <QLocale>
#include <QTest>

#include <cmath>

using namespace zb;
using zb::testing::PetFixture;

// Three kinds of value are kept apart here: the gauge's number, the readout text made from it at a
// simulation tick, and the tile colour. The tests set one of them, run just enough ticks or
// virtual time, and check what the others make of it. How long a test runs therefore matters: 10
// ms is enough for a colour check, while a whole second also refreshes the readouts.
class TestLevels : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before every data row. The default locale is shared by the whole process,
    // so without the reset a row that sets German or Persian would change the texts in the tests
    // after it.
    void init() { QLocale::setDefault(QLocale::c()); }

    void aGaugeRefusesValuesOutsideItsRangeAndKeepsTheOldOne_data()
    {
        QTest::addColumn<QString>("gauge");
        QTest::addColumn<float>("before");
        QTest::addColumn<float>("set");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("satiety full takes 100") << "PBarHunger" << 100.f << 100.f << true;
        QTest::newRow("satiety full refuses 105") << "PBarHunger" << 100.f << 105.f << false;
        QTest::newRow("alcohol takes 0") << "PBarPromille" << 2.f << 0.f << true;
        QTest::newRow("alcohol takes 4") << "PBarPromille" << 2.f << 4.f << true;
        // This is the tenth decay of the alcohol: 0.199999854 - 0.2 gives -0.000000146, which must
        // be refused rather than taken as 0.
        QTest::newRow("alcohol refuses a hair below 0")
            << "PBarPromille" << 0.1999998540f << -0.000000146f << false;
        // NaN compares false with both bounds, so a check that only asks whether the value is
        // below the minimum or above the maximum would let it through.
        QTest::newRow("alcohol refuses NaN")
            << "PBarPromille" << 2.f << std::numeric_limits<float>::quiet_NaN() << false;
        // In single precision this literal is the next value above 100, the smallest step out of
        // range there is.
        QTest::newRow("nicotine refuses 100.00001") << "PBarNikotin" << 50.f << 100.00001f << false;
    }
    void aGaugeRefusesValuesOutsideItsRangeAndKeepsTheOldOne()
    {
        QFETCH(QString, gauge);
        QFETCH(float, before);
        QFETCH(float, set);
        QFETCH(bool, accepted);
        PetFixture pet;
        auto &bar = static_cast<ui::Gauge &>(*pet.form->find(gauge));
        bar.setValue(before);
        bool refused = false;
        try {
            bar.setValue(set);
        } catch (const ui::RangeError &) {
            refused = true;
        }
        QCOMPARE(refused, !accepted);
        // A refusal has to leave the old value in place as well as throw, because the decays rely
        // on the level staying where it was.
        QCOMPARE(bar.value(), accepted ? set : before);
    }

    // Each minute the alcohol falls by 0.2, computed in double precision
    // and rounded back to single; the tenth fall would go below zero.
    void alcoholDecaysOnceAMinuteUntilTheGaugeRefuses_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<float>("level");
        QTest::addColumn<QString>("readout");
        // Each fall starts from the rounded result of the one before, so the error adds up: after
        // nine falls the level is 0.199999854 instead of 0.2. That small shortfall is why the
        // tenth fall lands below zero and is refused.
        const float chain[] = { 1.7999999523f, 1.5999999046f, 1.3999998569f, 1.1999998093f,
            0.9999998212f, 0.7999998331f, 0.5999998450f, 0.3999998569f, 0.1999998540f };
        const char *shown[]
            = { "1.80", "1.60", "1.40", "1.20", "1.00", "0.80", "0.60", "0.40", "0.20" };
        for (int i = 0; i < 9; ++i)
            QTest::addRow("after %d decays", i + 1) << i + 1 << chain[i] << shown[i];
        QTest::newRow("tenth decay refused") << 10 << 0.1999998540f << "0.20";
        // Two more minutes after the refusal show that the level neither moves nor starts again.
        QTest::newRow("and every one after it") << 12 << 0.1999998540f << "0.20";
    }
    void alcoholDecaysOnceAMinuteUntilTheGaugeRefuses()
    {
        QFETCH(int, minutes);
        QFETCH(float, level);
        QFETCH(QString, readout);
        PetFixture pet;
        // The decay comes at second 19 of every minute; the readout follows
        // at the next tick.
        pet.seconds(60 * minutes);
        // QCOMPARE allows floats a relative difference of about 1 in 100000, so the last digits of
        // the chain are not checked strictly here. The refused tenth fall is what shows that the
        // rounding went the expected way.
        QCOMPARE(pet.form->PBarPromille.value(), level);
        QCOMPARE(pet.form->lblPromilleSatz.text(), readout);
    }

    void nicotineDecaysToAHairAboveZero()
    {
        PetFixture pet;
        // The nicotine falls when a tick finds 39 in the seconds label. Writing the text before
        // each call gives one fall per tick without running a minute of virtual time, and the
        // clock does not move in between.
        auto decayOnce = [&] {
            pet.form->lblSekunde.setText("39");
            sim::simulationTick(*pet.form);
        };
        for (int i = 0; i < 250; ++i)
            decayOnce();
        // 250 falls of 0.1 from 50 should end at 25, but rounding leaves the gauge a little above
        // it. The readout says 25.00, and the tile is red because it goes by that text; by the
        // gauge's own value it would be yellow.
        QCOMPARE(pet.form->PBarNikotin.value(), 25.000248f);
        QCOMPARE(pet.form->lblNikotinSatz.text(), QString("25.00"));
        QCOMPARE(pet.form->lblNikotin.look().backColor, std::optional(sim::statusRed));
        for (int i = 0; i < 250; ++i)
            decayOnce();
        const float last = pet.form->PBarNikotin.value();
        // The margin is absolute because the constant has only three significant digits, too few
        // for the relative comparison that QCOMPARE makes this close to zero.
        QVERIFY(qAbs(last - 0.000188f) < 0.000001f);
        QCOMPARE(pet.form->lblNikotinSatz.text(), QString("0.00"));
        // The 501st fall would give about -0.0998, so the gauge refuses it and the refusal must
        // not leave the tick.
        decayOnce();
        QCOMPARE(pet.form->PBarNikotin.value(), last);
        // The rest of the tick ran: the counters went on.
        QCOMPARE(pet.form->Label3.text(), QString("501"));
    }

    void readoutsShowTheLevelWithTwoDecimals_data()
    {
        QTest::addColumn<float>("level");
        QTest::addColumn<QString>("readout");
        QTest::newRow("1.8") << 1.7999999523f << "1.80";
        QTest::newRow("0.1999999") << 0.1999998540f << "0.20";
        QTest::newRow("0.000188") << 0.000188f << "0.00";
        QTest::newRow("100") << 100.f << "100.00";
        QTest::newRow("25.000248") << 25.000248f << "25.00";
        // Rounding to two decimals can lift a readout over a colour limit: the gauge is below 50,
        // the text is not.
        QTest::newRow("49.996") << 49.996f << "50.00";
        // A value this small turns into a text with an exponent when written in its shortest form,
        // and the readout still has to show plain decimals.
        QTest::newRow("0.0000001 in exponent form") << 0.0000001f << "0.00";
        QTest::newRow("whole 0") << 0.f << "0.00";
    }
    void readoutsShowTheLevelWithTwoDecimals()
    {
        QFETCH(float, level);
        QFETCH(QString, readout);
        PetFixture pet;
        // The first refresh replaces the window's initial readout text.
        sim::simulationTick(*pet.form);
        pet.form->PBarNikotin.setValue(level);
        sim::simulationTick(*pet.form);
        QCOMPARE(pet.form->lblNikotinSatz.text(), readout);
    }

    // Whatever digits a locale has, the labels hold 0 to 9 and only take
    // the locale's decimal separator; the tiles read them back.
    void readoutsUseTheLocalesSeparatorAndTheDigitsZeroToNine_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("separator");
        QTest::newRow("German") << "de_DE"
                                << ",";
        QTest::newRow("Persian") << "fa_IR" << QStringLiteral("\u066b");
        QTest::newRow("Egyptian Arabic") << "ar_EG" << QStringLiteral("\u066b");
        QTest::newRow("Marathi") << "mr_IN"
                                 << ".";
        // The Bengali and Marathi rows have a plain period, so what they test is the digits: these
        // locales have their own, which must not appear in the labels.
        QTest::newRow("Bengali") << "bn_BD"
                                 << ".";
        QTest::newRow("Swiss German, whose group separator is no period") << "de_CH"
                                                                          << ".";
    }
    void readoutsUseTheLocalesSeparatorAndTheDigitsZeroToNine()
    {
        QFETCH(QString, locale);
        QFETCH(QString, separator);
        // The locale is set before the fixture is built, so the window spends its whole life under
        // it.
        QLocale::setDefault(QLocale(locale));
        PetFixture pet;
        pet.form->PBarPromille.setValue(1.7999999523f);
        // 25.10 lies just above the red limit. If the tile stopped reading at the separator it
        // would get 25 and turn red, so the yellow checked below proves that the decimals were
        // read too.
        pet.form->PBarHunger.setValue(25.1f);
        sim::simulationTick(*pet.form);
        QCOMPARE(pet.form->lblPromilleSatz.text(), "1" + separator + "80");
        QCOMPARE(pet.form->lblNikotinSatz.text(), "50" + separator + "00");
        QCOMPARE(pet.form->lblHungerSatz.text(), "25" + separator + "10");
        // The tiles read the texts back as numbers.
        QCOMPARE(pet.form->lblHunger.look().backColor, std::optional(sim::statusYellow));
        QCOMPARE(pet.form->lblNikotin.look().backColor, std::optional(sim::statusGreen));
        QCOMPARE(pet.form->Label3.text(), QString("1"));
    }

    // A text in another locale's form, or with a group separator, is no
    // number for the readout: it keeps the text rather than guess.
    void aReadoutReadsOnlyItsOwnLocalesForm_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("German, its own form") << "de_DE"
                                              << "1,8"
                                              << "1,80";
        QTest::newRow("German, a period") << "de_DE"
                                          << "1.8"
                                          << "1.8";
        QTest::newRow("German, a group separator") << "de_DE"
                                                   << "1.000,5"
                                                   << "1.000,5";
        QTest::newRow("English, a group separator") << "en_US"
                                                    << "1,000.5"
                                                    << "1,000.5";
        QTest::newRow("Persian, its separator")
            << "fa_IR" << QStringLiteral("1\u066b8") << QStringLiteral("1\u066b80");
        QTest::newRow("Persian, a period") << "fa_IR"
                                           << "1.8"
                                           << "1.8";
        QTest::newRow("Persian digits") << "fa_IR" << QStringLiteral("\u06f1\u066b\u06f8")
                                        << QStringLiteral("\u06f1\u066b\u06f8");
        QTest::newRow("Devanagari digits")
            << "mr_IN" << QStringLiteral("\u0967.\u096e") << QStringLiteral("\u0967.\u096e");
        // The exponent form needs no separator, so it is a valid number in German as well and is
        // written out as 0,00.
        QTest::newRow("an exponent") << "de_DE"
                                     << "1e-07"
                                     << "0,00";
        QTest::newRow("nan") << "C"
                             << "nan"
                             << "nan";
        QTest::newRow("inf") << "C"
                             << "inf"
                             << "inf";
    }
    void aReadoutReadsOnlyItsOwnLocalesForm()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QLocale::setDefault(QLocale(locale));
        PetFixture pet;
        // No tick runs here: the label itself brings a number to two decimals when its text is
        // set, and keeps a text it cannot read as it came.
        pet.form->lblPromilleSatz.setText(text);
        QCOMPARE(pet.form->lblPromilleSatz.text(), shown);
    }

    // The labels' numbers are read without a locale; in the C locale's
    // form they read as QLocale::c() reads them, sign, period and exponent
    // in each of their places, and out of range in either direction.
    void numbersReadAsTheCLocaleReadsThem_data()
    {
        QTest::addColumn<QString>("text");
        // Besides malformed signs and exponents the list holds the limits of a double: the
        // smallest and largest magnitudes, one step beyond in each direction, and
        // 9007199254740993, which is 2^53 + 1 and has no exact double.
        for (const char *text : { "42", "+5", "-5", "+-5", "--5", ".5", "5.", "-.5", ".", "+", "-",
                 "", "1.2.3", "1e5", "1E+05", "1e-5", "1e", "1e+", "e5", ".e5", "5.e3", "1e5.5",
                 "-0", "-0.0", "007.50", "1e400", "1e-400", "4.9e-324", "1.7976931348623157e308",
                 "9007199254740993", " 2.25 ", "2 .25", "1-", "0x10" })
            QTest::addRow("\"%s\"", text) << QString::fromLatin1(text);
    }
    void numbersReadAsTheCLocaleReadsThem()
    {
        QFETCH(QString, text);
        bool ok = false;
        const double expected = QLocale::c().toDouble(text, &ok);
        const std::optional<double> read = sim::readNumber(text);
        // Infinity is no usable level or count, so readNumber must return nothing for it, whatever
        // QLocale reports for a text such as 1e400.
        QCOMPARE(read.has_value(), ok && std::isfinite(expected));
        if (read) {
            QCOMPARE(*read, expected);
            // -0.0 and 0.0 compare equal, so a lost minus sign would pass the line above
            // unnoticed.
            QCOMPARE(std::signbit(*read), std::signbit(expected));
        }
    }

    void captionTilesTakeTheirStatusColour_data()
    {
        QTest::addColumn<float>("perMille");
        QTest::addColumn<QString>("nicotineShown");
        QTest::addColumn<ui::Rgb>("alcoholTile");
        QTest::addColumn<ui::Rgb>("nicotineTile");
        QTest::newRow("1.5 and 25.00 are red")
            << 1.5f << "25.00" << sim::statusRed << sim::statusRed;
        // The limits differ at their two ends: red includes its limit (1.5 and 25.00), while
        // yellow stops short of its own, so 2.5 and 50.00 are already green.
        QTest::newRow("1.6 and 25.10 are yellow")
            << 1.6f << "25.10" << sim::statusYellow << sim::statusYellow;
        QTest::newRow("2.5 and 50.00 are green")
            << 2.5f << "50.00" << sim::statusGreen << sim::statusGreen;
        QTest::newRow("2.4999 is still yellow, 49.99 too")
            << 2.4999f << "49.99" << sim::statusYellow << sim::statusYellow;
        QTest::newRow("0 and 0.00 are red") << 0.f << "0.00" << sim::statusRed << sim::statusRed;
    }
    void captionTilesTakeTheirStatusColour()
    {
        QFETCH(float, perMille);
        QFETCH(QString, nicotineShown);
        QFETCH(ui::Rgb, alcoholTile);
        QFETCH(ui::Rgb, nicotineTile);
        PetFixture pet;
        pet.form->PBarPromille.setValue(perMille);
        pet.form->lblNikotinSatz.setText(nicotineShown);
        // Ten milliseconds let the colour check run but end before the first simulation tick. That
        // tick would rewrite the nicotine readout from the gauge, which still stands at 50, and
        // wipe out the text set above.
        pet.seconds(0.01);
        QCOMPARE(pet.form->lblPromille.look().backColor, std::optional(alcoholTile));
        QCOMPARE(pet.form->lblNikotin.look().backColor, std::optional(nicotineTile));
    }

    // The percentage tiles follow their readouts, which lag behind the
    // gauges until the next refresh; the alcohol tile follows its gauge.
    void percentTilesWaitForTheReadoutAlcoholDoesNot()
    {
        PetFixture pet;
        QCOMPARE(pet.form->lblPromille.look().backColor, std::optional(sim::statusYellow));
        QCOMPARE(pet.form->lblNikotin.look().backColor, std::optional(sim::statusGreen));
        pet.form->PBarNikotin.setValue(20.f);
        pet.form->PBarPromille.setValue(2.65f);
        // The nicotine gauge is at 20 but its readout still says 50.00, so that tile stays green
        // while the alcohol tile already follows 2.65. The full second after this brings the
        // refresh and turns the nicotine tile red.
        pet.seconds(0.01);
        QCOMPARE(pet.form->lblPromille.look().backColor, std::optional(sim::statusGreen));
        QCOMPARE(pet.form->lblNikotin.look().backColor, std::optional(sim::statusGreen));
        pet.seconds(1);
        QCOMPARE(pet.form->lblNikotin.look().backColor, std::optional(sim::statusRed));
    }

    // A player who cannot see the bars hears each level as its readout
    // shows it, with the unit beside it and what its tile's colour says;
    // the tile tells its colour and that word. Both follow the readout, so
    // a level just above 25 that reads 25.00 is low.
    void aGaugeTellsItsLevelAsShownAndWhatItsTileSays_data()
    {
        QTest::addColumn<QString>("gauge");
        QTest::addColumn<QString>("tile");
        QTest::addColumn<float>("level");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("tileSays");
        QTest::newRow("alcohol 1.5 is low") << "PBarPromille"
                                            << "lblPromille" << 1.5f << "C"
                                            << "1.50 ‰, niedrig"
                                            << "rot: niedrig";
        QTest::newRow("alcohol 1.6 is middling") << "PBarPromille"
                                                 << "lblPromille" << 1.6f << "C"
                                                 << "1.60 ‰, mittel"
                                                 << "gelb: mittel";
        QTest::newRow("alcohol 2.5 is high") << "PBarPromille"
                                             << "lblPromille" << 2.5f << "C"
                                             << "2.50 ‰, hoch"
                                             << "grün: hoch";
        QTest::newRow("German decimal comma") << "PBarPromille"
                                              << "lblPromille" << 1.8f << "de_DE"
                                              << "1,80 ‰, mittel"
                                              << "gelb: mittel";
        // The gauge is above 25, yet both the spoken value and the tile say low, since they go by
        // the rounded text.
        QTest::newRow("nicotine reading 25.00 is low") << "PBarNikotin"
                                                       << "lblNikotin" << 25.000248f << "C"
                                                       << "25.00 %, niedrig"
                                                       << "rot: niedrig";
        QTest::newRow("satiety reading 50.00 is high") << "PBarHunger"
                                                       << "lblHunger" << 49.996f << "C"
                                                       << "50.00 %, hoch"
                                                       << "grün: hoch";
    }
    void aGaugeTellsItsLevelAsShownAndWhatItsTileSays()
    {
        QFETCH(QString, gauge);
        QFETCH(QString, tile);
        QFETCH(float, level);
        QFETCH(QString, locale);
        QFETCH(QString, value);
        QFETCH(QString, tileSays);
        QLocale::setDefault(QLocale(locale));
        PetFixture pet;
        auto *bar = ui::as<ui::Gauge>(pet.form->find(gauge));
        bar->setValue(level);
        // One second brings the tick that refreshes the readouts, and it is too short for any
        // decay, so the level set above is still the one reported.
        pet.seconds(1);
        QCOMPARE(bar->accessibleValue(), value);
        QCOMPARE(pet.form->find(tile)->accessibleDescription(), tileSays);
    }

    // The colour check runs whenever one of its inputs changes instead of
    // every 10 ms. Through drinks, a cigarette, vomiting and the decays,
    // the tiles show at every 10 ms what the check every 10 ms shows.
    void theTilesShowWhatACheckEvery10MsWouldShow()
    {
        PetFixture onChange;
        PetFixture every10Ms;
        // This loop also fires the timers that are normally driven by their inputs, which makes
        // the second pet the reference for the first.
        every10Ms.loop.setFireInputDrivenTimers(true);
        // The times count steps of 10 ms, so the clicks come at 5, 15, 30, 100 and 160 seconds.
        // Two drinks, the decays at 20 and 80 seconds and the vomiting take the alcohol from 2 to
        // 1.6; the decay at 140 seconds makes it 1.4, which turns its tile red.
        const std::pair<int, QString> clicks[] = { { 500, "imgFlasche" }, { 1500, "imgFlasche" },
            { 3000, "imgZigarette" }, { 10000, "imgKotzen" }, { 16000, "imgFlasche" } };
        auto tiles = [](const PetFixture &pet) {
            return QList<std::optional<ui::Rgb>> { pet.form->lblPromille.look().backColor,
                pet.form->lblNikotin.look().backColor, pet.form->lblHunger.look().backColor };
        };
        QSet<std::optional<ui::Rgb>> seen;
        for (int tenMs = 0; tenMs < 18000; ++tenMs) {
            for (const auto &[at, icon] : clicks) {
                if (at == tenMs) {
                    // Both pets get the click before either loop advances, so they stay in step
                    // and a difference in colour can only come from when the check runs.
                    onChange.click(*onChange.form->find(icon));
                    every10Ms.click(*every10Ms.form->find(icon));
                }
            }
            onChange.loop.advance(10);
            every10Ms.loop.advance(10);
            QCOMPARE(tiles(onChange), tiles(every10Ms));
            for (const auto &colour : tiles(onChange))
                seen << colour;
        }
        // The script took the tiles through all three colours.
        QCOMPARE(seen.size(), 3);
    }
};

// The guiless main starts a QCoreApplication, so the test runs without a display. The moc file has
// to be included below because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestLevels)
#include "tst_levels.moc"
