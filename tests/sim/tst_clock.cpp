// The age clock, the counters and the smoke: what the timers do on their
// own, in virtual time.
#include "petfixture.h"
#include "sim/ticks.h"

#include <QTest>

using namespace zb;
using zb::testing::PetFixture;

namespace {

// The fields are compared as texts, not as numbers, so "00" and "0" differ: a field reads "00"
// until its first change and has no leading zero after it.
QStringList clock(const ui::Form1 &form)
{
    return { form.lblStunde.text(), form.lblMinute.text(), form.lblSekunde.text() };
}

} // namespace

// The tests either let a fixture's virtual time run with seconds() or write the clock labels and
// call a single tick by hand. The first way shows the timers working together, the second reaches
// texts that would take hours of ticking, or that counting would not produce.
class TestClock : public QObject {
    Q_OBJECT
private slots:
    void theClockCountsTheSecondsTheWindowIsShown()
    {
        PetFixture pet;
        QCOMPARE(clock(*pet.form), QStringList({ "00", "00", "00" }));
        pet.seconds(1);
        QCOMPARE(clock(*pet.form), QStringList({ "00", "00", "1" }));
        // Sixty more ticks take the seconds from 1 past 59 and 0 back to 1 and add one minute. The
        // 3600 ticks after them do the same to the minutes and add one hour.
        pet.seconds(60);
        QCOMPARE(clock(*pet.form), QStringList({ "00", "1", "1" }));
        pet.seconds(3600);
        QCOMPARE(clock(*pet.form), QStringList({ "1", "1", "1" }));
    }

    void oneTickRollsOverSecondsMinutesAndHours_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("59 seconds")
            << QStringList { "00", "00", "59" } << true << QStringList { "00", "1", "0" };
        QTest::newRow("59:59") << QStringList { "00", "59", "59" } << true
                               << QStringList { "1", "0", "0" };
        QTest::newRow("hours have no limit")
            << QStringList { "99", "59", "59" } << true << QStringList { "100", "0", "0" };
        // Only a count of exactly 60 rolls over. 75 is already past it, so it becomes 76 and the
        // minutes stay at 5.
        QTest::newRow("75 seconds from a file count on")
            << QStringList { "00", "5", "75" } << true << QStringList { "00", "5", "76" };
        // The seconds reach 60 and carry, so the minutes go from 61 to 62. The hours wait for
        // exactly 60 minutes, which this text has already passed.
        QTest::newRow("61 minutes stop the hours")
            << QStringList { "3", "61", "59" } << true << QStringList { "3", "62", "0" };
        // The hidden window skips the raise, yet the test for 60 still runs on the text as it
        // stands.
        QTest::newRow("60 seconds roll over even hidden")
            << QStringList { "00", "00", "60" } << false << QStringList { "00", "1", "0" };
        QTest::newRow("hidden, the seconds stand still")
            << QStringList { "00", "00", "7" } << false << QStringList { "00", "00", "7" };
        QTest::newRow("leading zeros go with the first raise")
            << QStringList { "00", "07", "09" } << true << QStringList { "00", "07", "10" };
        QTest::newRow("a damaged seconds text starts again at 1")
            << QStringList { "00", "3", "x1" } << true << QStringList { "00", "3", "1" };
        // The unreadable minutes count as 0, so the carry from the seconds makes them 1 and leaves
        // the hours at 2.
        QTest::newRow("a damaged minutes text does not stop the clock")
            << QStringList { "2", "", "59" } << true << QStringList { "2", "1", "0" };
        QTest::newRow("nan seconds start again at 1")
            << QStringList { "00", "3", "nan" } << true << QStringList { "00", "3", "1" };
        QTest::newRow("inf seconds start again at 1")
            << QStringList { "00", "3", "inf" } << true << QStringList { "00", "3", "1" };
        QTest::newRow("-inf minutes roll over from 0")
            << QStringList { "2", "-inf", "59" } << true << QStringList { "2", "1", "0" };
        QTest::newRow("a fraction counts as 0")
            << QStringList { "00", "3", "7.5" } << true << QStringList { "00", "3", "1" };
        QTest::newRow("a whole number with a fraction part counts on")
            << QStringList { "00", "3", "7.0" } << true << QStringList { "00", "3", "8" };
        // Adding 1 to 1e300 changes nothing in double precision, so such a count could not move
        // on.
        QTest::newRow("too large to count on starts again at 1")
            << QStringList { "00", "3", "1e300" } << true << QStringList { "00", "3", "1" };
    }
    void oneTickRollsOverSecondsMinutesAndHours()
    {
        QFETCH(QStringList, before);
        QFETCH(bool, shown);
        QFETCH(QStringList, after);
        PetFixture pet(shown);
        pet.form->lblStunde.setText(before[0]);
        pet.form->lblMinute.setText(before[1]);
        pet.form->lblSekunde.setText(before[2]);
        sim::clockTick(*pet.form);
        QCOMPARE(clock(*pet.form), after);
    }

    // While the birth is awaited the window is hidden: the pet neither ages
    // nor decays, but the step and sleep counters go on.
    void aHiddenWindowStopsAgeAndDecayButNotTheCounters()
    {
        PetFixture pet(false);
        pet.seconds(120);
        QCOMPARE(clock(*pet.form), QStringList({ "00", "00", "00" }));
        // Two minutes in a shown window would have cost two falls of 0.2 and left 1.6.
        QCOMPARE(pet.form->PBarPromille.value(), 2.0f);
        QCOMPARE(pet.form->Label3.text(), QString("120"));
        QCOMPARE(pet.form->Label7.text(), QString("120"));
        QCOMPARE(pet.form->lblHungerSatz.text(), QString("50.00"));
    }

    void theThreeLevelsFallTwentySecondsApart()
    {
        PetFixture pet;
        // The falls are 0.2, 0.1 and 0.05. Each check also reads the next gauge while it is still
        // at 50, so a level that fell too early would show.
        pet.seconds(20);
        QCOMPARE(pet.form->PBarPromille.value(), 1.7999999523f);
        QCOMPARE(pet.form->PBarNikotin.value(), 50.f);
        pet.seconds(20);
        QCOMPARE(pet.form->PBarNikotin.value(), 49.900002f);
        QCOMPARE(pet.form->PBarHunger.value(), 50.f);
        pet.seconds(20);
        QCOMPARE(pet.form->PBarHunger.value(), 49.95f);
        QCOMPARE(pet.form->lblHungerSatz.text(), QString("49.95"));
    }

    void theSmokeFramesTakeTurns()
    {
        PetFixture pet;
        QVERIFY(pet.form->imgRauch1.isVisible());
        QVERIFY(pet.form->imgRauch2.isVisible());
        // Both frames start out visible, so the first change only hides frame 1; from the second
        // change on, one is visible at a time.
        pet.seconds(1.5);
        QVERIFY(!pet.form->imgRauch1.isVisible());
        QVERIFY(pet.form->imgRauch2.isVisible());
        pet.seconds(1.5);
        QVERIFY(pet.form->imgRauch1.isVisible());
        QVERIFY(!pet.form->imgRauch2.isVisible());
    }

    // An hour of the pet's life in virtual time ends where the clock says.
    void anHourOfLifeKeepsEveryLevelInRange()
    {
        PetFixture pet;
        pet.seconds(3600);
        QCOMPARE(clock(*pet.form), QStringList({ "1", "0", "0" }));
        // Nine falls of 0.2 bring 2 down to this value and the gauge refuses the other 51. Sixty
        // falls of 0.1 and of 0.05 leave about 44 and 47 in the other two, checked with a margin
        // for the rounding that adds up.
        QCOMPARE(pet.form->PBarPromille.value(), 0.1999998540f);
        QVERIFY(pet.form->PBarNikotin.value() > 43.9f && pet.form->PBarNikotin.value() < 44.1f);
        QVERIFY(pet.form->PBarHunger.value() > 46.9f && pet.form->PBarHunger.value() < 47.1f);
    }
};

QTEST_GUILESS_MAIN(TestClock)
#include "tst_clock.moc"
