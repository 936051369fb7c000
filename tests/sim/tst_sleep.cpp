// The sleep cycle: every 321 ticks of Timer3 the pet sleeps from count 300
// to 320 of Label7, without its action icons until 320.
#include "petfixture.h"

#include <QLocale>
#include <QTest>

using namespace zb;
using zb::testing::PetFixture;

namespace {

const QStringList icons = { "imgFlasche", "imgZigarette", "imgKotzen" };
const QStringList frames = { "imgSchlafen1", "imgSchlafen2" };

} // namespace

class TestSleep : public QObject {
    Q_OBJECT
private slots:
    void init() { QLocale::setDefault(QLocale::c()); }

    // Awake for counts 1 to 299; frame 1 and no icons at 300; frame 2 on
    // odd and frame 1 on even counts; the icons back at 320 under frame 1;
    // at 321 the picture goes and the counter starts over.
    void thePetSleepsFromCount300To320_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QStringList>("sleeping");
        QTest::addColumn<QStringList>("iconsShown");
        QTest::addColumn<QString>("counter");
        const QStringList one { "imgSchlafen1" }, two { "imgSchlafen2" }, none;
        QTest::newRow("299 awake") << 299 << none << icons << "299";
        QTest::newRow("300 falls asleep") << 300 << one << none << "300";
        QTest::newRow("301 odd") << 301 << two << none << "301";
        QTest::newRow("302 even") << 302 << one << none << "302";
        QTest::newRow("303 odd") << 303 << two << none << "303";
        QTest::newRow("318 even") << 318 << one << none << "318";
        QTest::newRow("319 odd") << 319 << two << none << "319";
        QTest::newRow("320 icons back") << 320 << one << icons << "320";
        QTest::newRow("321 awake, counter reset") << 321 << none << icons << "0";
        QTest::newRow("322 counting again") << 322 << none << icons << "1";
        QTest::newRow("second cycle, 299") << 620 << none << icons << "299";
        QTest::newRow("second cycle, 300") << 621 << one << none << "300";
    }
    void thePetSleepsFromCount300To320()
    {
        QFETCH(int, seconds);
        QFETCH(QStringList, sleeping);
        QFETCH(QStringList, iconsShown);
        QFETCH(QString, counter);
        PetFixture pet;
        pet.seconds(seconds);
        QCOMPARE(pet.shownOf(frames), sleeping);
        QCOMPARE(pet.shownOf(icons), iconsShown);
        QCOMPARE(pet.form->Label7.text(), counter);
    }

    // An action started before the sleep goes on through it, and its
    // pictures show together with the sleeping pet; no new action can be
    // started while the icons are away.
    void anActionGoesOnWhileThePetFallsAsleep()
    {
        PetFixture pet;
        ui::Form1 &form = *pet.form;
        pet.loop.advance(298500);
        pet.clickOnPlaceOf(form.imgFlasche);
        pet.loop.advance(1500); // step 2, count 300
        // The satiety's fifth decay came in this very tick.
        const float hunger = form.PBarHunger.value();
        QCOMPARE(form.Label7.text(), QString("300"));
        QVERIFY(form.imgSaufen.isVisible());
        QVERIFY(form.imgSchlafen1.isVisible());

        pet.seconds(3); // step 5, count 303
        QVERIFY(form.imgRuelps.isVisible());
        QVERIFY(form.imgSchlafen2.isVisible());
        QVERIFY(qAbs(form.PBarHunger.value() - hunger - 5.f) < 1e-4f);

        pet.seconds(2);
        QCOMPARE(form.lblAktion.text(), QString());
        pet.clickOnPlaceOf(form.imgZigarette);
        QCOMPARE(form.lblAktion.text(), QString());
    }

    // The tick 200 ms after vomit step 3 is one tick more than the seconds
    // that passed, so the next sleep comes one second early.
    void aVomitBringsTheNextSleepOneSecondForward()
    {
        PetFixture pet;
        ui::Form1 &form = *pet.form;
        pet.seconds(1.5);
        pet.click(form.imgKotzen);
        pet.loop.advance(299199 - pet.loop.now());
        QCOMPARE(form.Label7.text(), QString("299"));
        QCOMPARE(pet.shownOf(frames), QStringList());
        pet.loop.advance(1); // 299.2 s after the window was created
        QCOMPARE(form.Label7.text(), QString("300"));
        QCOMPARE(pet.shownOf(frames), QStringList({ "imgSchlafen1" }));
        QCOMPARE(pet.shownOf(icons), QStringList());
    }

    // While the birth is awaited the window is hidden, but the sleep counter
    // goes on: the window can come into view with the pet asleep.
    void theSleepCounterRunsWhileTheWindowIsHidden()
    {
        PetFixture pet(false);
        ui::Form1 &form = *pet.form;
        pet.seconds(305);
        QCOMPARE(form.Label7.text(), QString("305"));
        QCOMPARE(pet.shownOf(frames), QStringList({ "imgSchlafen2" }));
        QCOMPARE(pet.shownOf(icons), QStringList());
        QCOMPARE(form.lblSekunde.text(), QString("00"));

        pet.windows.show(form);
        pet.seconds(15);
        QCOMPARE(pet.shownOf(icons), icons);
        QCOMPARE(pet.shownOf(frames), QStringList({ "imgSchlafen1" }));
        QCOMPARE(form.lblSekunde.text(), QString("15"));
    }

    // The sleep check ends even the tick in which the pet dies: at count
    // 320 it shows the icons that the death screen has just hidden.
    void aDeathAtCount320KeepsTheIconsShown()
    {
        PetFixture pet;
        ui::Form1 &form = *pet.form;
        pet.seconds(1.5);
        form.PBarHunger.setValue(98.f);
        pet.click(form.imgFlasche);
        pet.seconds(4);
        form.Label7.setText("319"); // as if the pet had long been awake
        pet.seconds(0.5);
        QCOMPARE(form.Label3.text(), QString("5"));
        QVERIFY(form.imgtot.isVisible());
        QVERIFY(form.Label8.isVisible());
        QCOMPARE(pet.shownOf(icons), icons);
        QCOMPARE(pet.shownOf(frames), QStringList({ "imgSchlafen1" }));
    }
};

QTEST_GUILESS_MAIN(TestSleep)
#include "tst_sleep.moc"
