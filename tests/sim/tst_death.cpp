// Death: a level change of an action step that a gauge refuses ends the
// step where it stands and lays out the death screen; the rest of the
// program goes on as before.
#include "petfixture.h"
#include "sim/actions.h"

#include <QLocale>
#include <QTest>

using namespace zb;
using zb::testing::PetFixture;

namespace {

const QStringList actionPictures = { "imgSaufen", "imgRuelps", "imgZiehen", "imgPusten1",
    "imgPusten2", "imgKotzen1", "imgKotzen2", "imgKotzen3", "imgKotzen4" };
const QStringList smokeFrames = { "imgRauch1", "imgRauch2" };
const QStringList icons = { "imgFlasche", "imgZigarette", "imgKotzen" };

// What the death screen takes out of view: the icons, the caption tiles,
// the gauges, the units, the readouts and the age clock.
const QStringList goneAtDeath = { "imgFlasche", "imgZigarette", "imgKotzen", "lblPromille",
    "lblNikotin", "lblHunger", "PBarPromille", "PBarNikotin", "PBarHunger", "Label1", "Label5",
    "Label6", "lblPromilleSatz", "lblNikotinSatz", "lblHungerSatz", "Label2", "Label4", "lblStunde",
    "lblMinute", "lblSekunde" };
// What it shows, and what it leaves in view.
const QStringList shownAtDeath = { "imgtot", "cmdNeustart", "Label8", "lblName", "lblHilfe" };

// The ways the window differs from the death screen; empty when it is laid
// out.
QStringList deathScreenFaults(const PetFixture &pet)
{
    QStringList faults;
    for (const QString &name : goneAtDeath)
        if (pet.form->find(name)->isVisible())
            faults << name + " shown";
    for (const QString &name : shownAtDeath)
        if (!pet.form->find(name)->isVisible())
            faults << name + " hidden";
    if (pet.form->Label9.isVisible())
        faults << "Label9 shown";
    return faults;
}

bool framesPlaced(const ui::Form1 &form)
{
    for (const ui::Picture *frame :
        { &form.imgKotzen1, &form.imgKotzen2, &form.imgKotzen3, &form.imgKotzen4 })
        if (frame->box().topLeft() != QPoint(ui::Form1::closeUpLeft, ui::Form1::closeUpTop))
            return false;
    return true;
}

void setLevels(ui::Form1 &form, float promille, float nikotin, float hunger)
{
    form.PBarPromille.setValue(promille);
    form.PBarNikotin.setValue(nikotin);
    form.PBarHunger.setValue(hunger);
}

} // namespace

class TestDeath : public QObject {
    Q_OBJECT
private slots:
    void init() { QLocale::setDefault(QLocale::c()); }

    // The step stops at the refused change: what it did before stays done,
    // the rest (including the placing of the vomit frames) is skipped. A
    // result exactly on a bound is accepted and the pet lives.
    void aRefusedLevelChangeKillsThePetInTheMiddleOfItsStep_data()
    {
        QTest::addColumn<QString>("icon");
        QTest::addColumn<int>("levelStep");
        QTest::addColumn<QList<float>>("before"); // Promille, Nikotin, Hunger
        QTest::addColumn<bool>("dies");
        QTest::addColumn<QList<float>>("after");
        QTest::addColumn<QStringList>("pictures");
        QTest::addColumn<bool>("smokeShown");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("framesPlaced");

        using L = QList<float>;
        const QStringList burp { "imgRuelps" }, blow { "imgPusten1" }, none;
        // clang-format off
        QTest::newRow("drink: Hunger above 95, alcohol untouched")
            << "imgFlasche" << 5 << L{2.f, 50.f, 98.f} << true << L{2.f, 50.f, 98.f} << burp << false << "trinken" << false;
        QTest::newRow("drink: Promille above 3.75 after Hunger rose")
            << "imgFlasche" << 5 << L{3.9f, 50.f, 90.f} << true << L{3.9f, 50.f, 95.f} << burp << false << "trinken" << false;
        QTest::newRow("smoke: Nikotin above 85")
            << "imgZigarette" << 6 << L{2.f, 90.f, 50.f} << true << L{2.f, 90.f, 50.f} << blow << false << "rauchen" << false;
        QTest::newRow("vomit: Hunger below 25, alcohol untouched")
            << "imgKotzen" << 5 << L{2.f, 50.f, 20.f} << true << L{2.f, 50.f, 20.f} << none << true << "" << true;
        QTest::newRow("vomit: Promille below 0.5 after Hunger fell")
            << "imgKotzen" << 5 << L{0.3f, 50.f, 50.f} << true << L{0.3f, 50.f, 25.f} << none << true << "" << true;
        QTest::newRow("drink: 3.75 + 0.25 is the maximum 4")
            << "imgFlasche" << 5 << L{3.75f, 50.f, 50.f} << false << L{4.f, 50.f, 55.f} << burp << false << "trinken" << true;
        QTest::newRow("drink: 95 + 5 is the maximum 100")
            << "imgFlasche" << 5 << L{2.f, 50.f, 95.f} << false << L{2.25f, 50.f, 100.f} << burp << false << "trinken" << true;
        QTest::newRow("smoke: 85 + 15 is the maximum 100")
            << "imgZigarette" << 6 << L{2.f, 85.f, 50.f} << false << L{2.f, 100.f, 50.f} << blow << false << "rauchen" << true;
        QTest::newRow("vomit: 25 - 25 is the minimum 0")
            << "imgKotzen" << 5 << L{2.f, 50.f, 25.f} << false << L{1.5f, 50.f, 0.f} << none << true << "" << true;
        QTest::newRow("vomit: 0.5 - 0.5 is the minimum 0")
            << "imgKotzen" << 5 << L{0.5f, 50.f, 50.f} << false << L{0.f, 50.f, 25.f} << none << true << "" << true;
        // clang-format on
    }
    void aRefusedLevelChangeKillsThePetInTheMiddleOfItsStep()
    {
        QFETCH(QString, icon);
        QFETCH(int, levelStep);
        QFETCH(QList<float>, before);
        QFETCH(bool, dies);
        QFETCH(QList<float>, after);
        QFETCH(QStringList, pictures);
        QFETCH(bool, smokeShown);
        QFETCH(QString, action);
        QFETCH(bool, framesPlaced);

        PetFixture pet;
        ui::Form1 &form = *pet.form;
        pet.seconds(1.5);
        setLevels(form, before[0], before[1], before[2]);

        // The frames are moved away after the step before the level step,
        // to see whether the level step itself places them.
        struct Seen {
            QList<float> levels;
            QStringList pictures, smoke, deathFaults;
            QString action;
            bool framesPlaced = false;
        } seen;
        pet.afterEveryStep([&] {
            const int step = form.Label3.text().toInt();
            if (step == levelStep - 1) {
                for (ui::Picture *frame :
                    { &form.imgKotzen1, &form.imgKotzen2, &form.imgKotzen3, &form.imgKotzen4 }) {
                    frame->setLeft(0);
                    frame->setTop(0);
                }
            } else if (step == levelStep) {
                seen = { { form.PBarPromille.value(), form.PBarNikotin.value(),
                             form.PBarHunger.value() },
                    pet.shownOf(actionPictures), pet.shownOf(smokeFrames), deathScreenFaults(pet),
                    form.lblAktion.text(), ::framesPlaced(form) };
            }
        });
        pet.click(*form.find(icon));
        pet.seconds(levelStep);

        QCOMPARE(seen.levels, after);
        QCOMPARE(seen.pictures, pictures);
        if (smokeShown)
            QCOMPARE(seen.smoke, smokeFrames);
        QCOMPARE(seen.action, action);
        QCOMPARE(seen.framesPlaced, framesPlaced);
        if (dies)
            QCOMPARE(seen.deathFaults, QStringList());
        else
            QVERIFY(!form.imgtot.isVisible() && !form.Label8.isVisible()
                && pet.shownOf(icons) == icons);

        // A drink or smoke that died finishes its remaining steps.
        pet.seconds(3);
        QCOMPARE(form.lblAktion.text(), QString());
        QCOMPARE(pet.shownOf(actionPictures), QStringList());
        QCOMPARE(form.imgtot.isVisible(), dies);
        QCOMPARE(QList<float>({ form.PBarPromille.value(), form.PBarNikotin.value(),
                     form.PBarHunger.value() }),
            after);
    }

    // The drink that died at its step 5 still has its step 6: the burp goes
    // away and the action ends, under the death picture.
    void aDrinkThatDiedFinishesItsLastStep()
    {
        PetFixture pet;
        ui::Form1 &form = *pet.form;
        pet.seconds(1.5);
        form.PBarHunger.setValue(98.f);
        pet.click(form.imgFlasche);
        pet.seconds(4.5);
        QVERIFY(form.imgtot.isVisible());
        QVERIFY(form.imgRuelps.isVisible());
        QCOMPARE(form.lblAktion.text(), QString("trinken"));
        pet.seconds(1);
        QCOMPARE(form.Label3.text(), QString("6"));
        QVERIFY(!form.imgRuelps.isVisible());
        QCOMPARE(form.lblAktion.text(), QString());
        QCOMPARE(deathScreenFaults(pet), QStringList());
    }

    // The age text joins the clock's texts as they stand, with no zeros
    // added or taken away; the message puts the name in front of it.
    void theDeathMessageGivesTheAgeAsTheClockShowsIt_data()
    {
        QTest::addColumn<QStringList>("clock");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("age");
        QTest::addColumn<QString>("message");
        QTest::newRow("2 hours 5 minutes 30 seconds") << QStringList { "2", "5", "30" } << "Tappich"
                                                      << "2:5:30"
                                                      << "Tappich wurde 2:5:30 Stunden alt.";
        QTest::newRow("the first hour keeps its 00") << QStringList { "00", "5", "30" } << "Zechi"
                                                     << "00:5:30"
                                                     << "Zechi wurde 00:5:30 Stunden alt.";
        QTest::newRow("single digits stay single") << QStringList { "0", "12", "7" } << "Tappich"
                                                   << "0:12:7"
                                                   << "Tappich wurde 0:12:7 Stunden alt.";
        QTest::newRow("no name") << QStringList { "1", "0", "0" } << ""
                                 << "1:0:0"
                                 << " wurde 1:0:0 Stunden alt.";
    }
    void theDeathMessageGivesTheAgeAsTheClockShowsIt()
    {
        QFETCH(QStringList, clock);
        QFETCH(QString, name);
        QFETCH(QString, age);
        QFETCH(QString, message);

        // A hidden window keeps its clock still while the drink runs.
        PetFixture pet(false);
        ui::Form1 &form = *pet.form;
        form.lblStunde.setText(clock[0]);
        form.lblMinute.setText(clock[1]);
        form.lblSekunde.setText(clock[2]);
        form.lblName.setText(name);
        form.PBarHunger.setValue(98.f);
        pet.seconds(1.5);
        pet.click(form.imgFlasche);
        pet.seconds(5);

        QVERIFY(form.imgtot.isVisible());
        QCOMPARE(form.Label9.text(), age);
        QCOMPARE(form.Label8.text(), message);
        QVERIFY(!form.Label9.isVisible());
    }

    // Nothing stops at death: the hidden clock counts on, the hidden levels
    // decay, the counters rise and the smoke goes on; the message keeps
    // the age at death.
    void afterDeathEveryTimerGoesOn()
    {
        PetFixture pet;
        ui::Form1 &form = *pet.form;
        pet.seconds(1.5);
        form.PBarHunger.setValue(98.f);
        pet.click(form.imgFlasche);
        pet.seconds(4.5);
        QVERIFY(form.imgtot.isVisible());
        const QString message = form.Label8.text();
        QVERIFY(message.startsWith("Tappich wurde 00:00:"));

        const bool smokeBefore = form.imgRauch1.isVisible();
        pet.seconds(1.5);
        QCOMPARE(form.imgRauch1.isVisible(), !smokeBefore);

        pet.loop.advance(20000 - pet.loop.now());
        QCOMPARE(
            QStringList({ form.lblStunde.text(), form.lblMinute.text(), form.lblSekunde.text() }),
            QStringList({ "00", "00", "20" }));
        QCOMPARE(form.PBarPromille.value(), 1.7999999523f);
        QCOMPARE(form.lblPromilleSatz.text(), QString("1.80"));
        QCOMPARE(form.Label3.text(), QString("19")); // reset by the click at 1.5 s
        QCOMPARE(form.Label7.text(), QString("20"));
        QCOMPARE(form.Timer3.interval(), 1000);
        QCOMPARE(form.Label8.text(), message);
        QCOMPARE(deathScreenFaults(pet), QStringList());
    }

    // A dead pet gets its icons back when it wakes at count 320; a click
    // on the bottle starts a drink, and when that drink is refused too,
    // the message is written anew from the clock that went on counting.
    void aDeadPetWakesWithItsIconsAndCanDieAgain()
    {
        PetFixture pet;
        ui::Form1 &form = *pet.form;
        pet.seconds(1.5);
        form.PBarHunger.setValue(98.f);
        pet.click(form.imgFlasche);
        // Timer3 was created before Timer1, so at the instant they share it
        // ticks first: the step sees the clock one second behind.
        pet.loop.advance(6000 - pet.loop.now());
        QCOMPARE(form.Label9.text(), QString("00:00:5"));
        QCOMPARE(form.Label8.text(), QString("Tappich wurde 00:00:5 Stunden alt."));

        pet.loop.advance(319500 - pet.loop.now());
        QCOMPARE(pet.shownOf(icons), QStringList());
        pet.clickOnPlaceOf(form.imgFlasche);
        QCOMPARE(form.lblAktion.text(), QString()); // no icon to click yet

        pet.loop.advance(320000 - pet.loop.now());
        QCOMPARE(pet.shownOf(icons), icons);
        QVERIFY(form.imgtot.isVisible());
        QVERIFY(form.PBarHunger.value() > 95.f); // five minutes of decay

        pet.loop.advance(500);
        pet.clickOnPlaceOf(form.imgFlasche);
        QCOMPARE(form.lblAktion.text(), QString("trinken"));
        pet.loop.advance(325000 - pet.loop.now());
        QCOMPARE(form.Label9.text(), QString("00:5:24"));
        QCOMPARE(form.Label8.text(), QString("Tappich wurde 00:5:24 Stunden alt."));
        QCOMPARE(deathScreenFaults(pet), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestDeath)
#include "tst_death.moc"
