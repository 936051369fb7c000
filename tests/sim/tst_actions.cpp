// The three actions: one step per tick of Timer3, the pictures each step
// shows, the levels it changes, and which clicks start, restart or are
// ignored.
#include "petfixture.h"
#include "sim/actions.h"

#include <QLocale>
#include <QTest>

#include <map>

using namespace zb;
using zb::testing::PetFixture;

namespace {

// Every picture that an action shows or hides, apart from the smoke.
const QStringList actionPictures = { "imgSaufen", "imgRuelps", "imgZiehen", "imgPusten1",
    "imgPusten2", "imgKotzen1", "imgKotzen2", "imgKotzen3", "imgKotzen4" };
const QStringList smokeFrames = { "imgRauch1", "imgRauch2" };

// What the window holds right after one step has been processed.
struct StepView {
    std::int64_t at = 0;
    QString action;
    QStringList pictures;
    QStringList smoke;
    float promille = 0;
    float nikotin = 0;
    float hunger = 0;
    int interval = 0;
};

// Records each step as it is processed, the first time its number comes up.
struct StepLog {
    explicit StepLog(PetFixture &pet)
    {
        pet.afterEveryStep([this, &pet] {
            const ui::Form1 &form = *pet.form;
            steps.emplace(form.Label3.text().toInt(),
                StepView { pet.loop.now(), form.lblAktion.text(), pet.shownOf(actionPictures),
                    pet.shownOf(smokeFrames), form.PBarPromille.value(), form.PBarNikotin.value(),
                    form.PBarHunger.value(), form.Timer3.interval() });
        });
    }
    std::map<int, StepView> steps;
};

ui::Element &icon(PetFixture &pet, const QString &name)
{
    return *pet.form->find(name);
}

// The pet has lived one and a half seconds: the step counter has left "0",
// and the next tick is half a second away.
constexpr std::int64_t clickAt = 1500;

} // namespace

class TestActions : public QObject {
    Q_OBJECT
private slots:
    void init() { QLocale::setDefault(QLocale::c()); }

    // Each step shows its pictures and makes its level change; the drink
    // ends at step 6, the smoke at 7, the vomit at 5, and the third vomit
    // frame stays only 200 ms.
    void eachStepShowsItsPicturesAndChangesItsLevels_data()
    {
        QTest::addColumn<QString>("icon");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("afterClick"); // ms
        QTest::addColumn<QStringList>("pictures");
        QTest::addColumn<QStringList>("smoke"); // {"any"}: left to the smoke timer
        QTest::addColumn<float>("promille");
        QTest::addColumn<float>("nikotin");
        QTest::addColumn<float>("hunger");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("interval");

        const QStringList any = { "any" };
        const QStringList none;
        const QStringList both = smokeFrames;
        const QString drink = "trinken", smoke = "rauchen", vomit = "kotzen";

        // clang-format off
        QTest::newRow("drink 0, inside the click") << "imgFlasche" << 0 << 0    << none << any << 2.f << 50.f << 50.f << drink << 1000;
        QTest::newRow("drink 1")      << "imgFlasche" << 1 << 500  << QStringList{"imgSaufen"} << any << 2.f << 50.f << 50.f << drink << 1000;
        QTest::newRow("drink 2")      << "imgFlasche" << 2 << 1500 << QStringList{"imgSaufen"} << any << 2.f << 50.f << 50.f << drink << 1000;
        QTest::newRow("drink 3")      << "imgFlasche" << 3 << 2500 << QStringList{"imgSaufen"} << any << 2.f << 50.f << 50.f << drink << 1000;
        QTest::newRow("drink 4")      << "imgFlasche" << 4 << 3500 << none << any << 2.f << 50.f << 50.f << drink << 1000;
        QTest::newRow("drink 5 burp") << "imgFlasche" << 5 << 4500 << QStringList{"imgRuelps"} << any << 2.25f << 50.f << 55.f << drink << 1000;
        QTest::newRow("drink 6 end")  << "imgFlasche" << 6 << 5500 << none << any << 2.25f << 50.f << 55.f << "" << 1000;
        QTest::newRow("drink, idle at 7") << "imgFlasche" << 7 << 6500 << none << any << 2.25f << 50.f << 55.f << "" << 1000;

        QTest::newRow("smoke 0, inside the click") << "imgZigarette" << 0 << 0 << none << any << 2.f << 50.f << 50.f << smoke << 1000;
        QTest::newRow("smoke 1")      << "imgZigarette" << 1 << 500  << QStringList{"imgZiehen"} << any << 2.f << 50.f << 50.f << smoke << 1000;
        QTest::newRow("smoke 2")      << "imgZigarette" << 2 << 1500 << QStringList{"imgZiehen"} << any << 2.f << 50.f << 50.f << smoke << 1000;
        QTest::newRow("smoke 3")      << "imgZigarette" << 3 << 2500 << none << any << 2.f << 50.f << 50.f << smoke << 1000;
        QTest::newRow("smoke 4 blow") << "imgZigarette" << 4 << 3500 << QStringList{"imgPusten1"} << any << 2.f << 50.f << 50.f << smoke << 1000;
        QTest::newRow("smoke 5 blow") << "imgZigarette" << 5 << 4500 << QStringList{"imgPusten2"} << any << 2.f << 50.f << 50.f << smoke << 1000;
        QTest::newRow("smoke 6 blow, nicotine") << "imgZigarette" << 6 << 5500 << QStringList{"imgPusten1"} << any << 2.f << 65.f << 50.f << smoke << 1000;
        QTest::newRow("smoke 7 end")  << "imgZigarette" << 7 << 6500 << none << any << 2.f << 65.f << 50.f << "" << 1000;
        QTest::newRow("smoke, idle at 8") << "imgZigarette" << 8 << 7500 << none << any << 2.f << 65.f << 50.f << "" << 1000;

        QTest::newRow("vomit 0, inside the click") << "imgKotzen" << 0 << 0 << none << none << 2.f << 50.f << 50.f << vomit << 1000;
        QTest::newRow("vomit 1")      << "imgKotzen" << 1 << 500  << QStringList{"imgKotzen1"} << none << 2.f << 50.f << 50.f << vomit << 1000;
        QTest::newRow("vomit 2")      << "imgKotzen" << 2 << 1500 << QStringList{"imgKotzen2"} << none << 2.f << 50.f << 50.f << vomit << 1000;
        QTest::newRow("vomit 3, short") << "imgKotzen" << 3 << 2500 << QStringList{"imgKotzen3"} << none << 2.f << 50.f << 50.f << vomit << 200;
        QTest::newRow("vomit 4, 200 ms later") << "imgKotzen" << 4 << 2700 << QStringList{"imgKotzen4"} << none << 2.f << 50.f << 50.f << vomit << 1000;
        QTest::newRow("vomit 5 end, levels") << "imgKotzen" << 5 << 3700 << none << both << 1.5f << 50.f << 25.f << "" << 1000;
        QTest::newRow("vomit, idle at 6") << "imgKotzen" << 6 << 4700 << none << any << 1.5f << 50.f << 25.f << "" << 1000;
        // clang-format on
    }
    void eachStepShowsItsPicturesAndChangesItsLevels()
    {
        QFETCH(QString, icon);
        QFETCH(int, step);
        QFETCH(int, afterClick);
        QFETCH(QStringList, pictures);
        QFETCH(QStringList, smoke);
        QFETCH(float, promille);
        QFETCH(float, nikotin);
        QFETCH(float, hunger);
        QFETCH(QString, action);
        QFETCH(int, interval);

        PetFixture pet;
        pet.loop.advance(clickAt);
        StepLog log(pet);
        pet.click(::icon(pet, icon));
        pet.seconds(10);

        QVERIFY(log.steps.count(step));
        const StepView &seen = log.steps.at(step);
        QCOMPARE(int(seen.at - clickAt), afterClick);
        QCOMPARE(seen.pictures, pictures);
        if (smoke != QStringList { "any" })
            QCOMPARE(seen.smoke, smoke);
        QCOMPARE(seen.promille, promille);
        QCOMPARE(seen.nikotin, nikotin);
        QCOMPARE(seen.hunger, hunger);
        QCOMPARE(seen.action, action);
        QCOMPARE(seen.interval, interval);
    }

    // Within one tick the readouts are refreshed before the step counter
    // moves the action on: a step's level change shows in the readouts
    // only at the tick after that step, never in the tick of the step.
    void aStepsLevelChangeReachesTheReadoutsOneTickLater_data()
    {
        QTest::addColumn<QString>("icon");
        QTest::addColumn<int>("levelStep");
        QTest::addColumn<QString>("readout");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("drink, alcohol") << "imgFlasche" << 5 << "lblPromilleSatz"
                                        << "2.00"
                                        << "2.25";
        QTest::newRow("drink, satiety") << "imgFlasche" << 5 << "lblHungerSatz"
                                        << "50.00"
                                        << "55.00";
        QTest::newRow("smoke, nicotine") << "imgZigarette" << 6 << "lblNikotinSatz"
                                         << "50.00"
                                         << "65.00";
        QTest::newRow("vomit, alcohol") << "imgKotzen" << 5 << "lblPromilleSatz"
                                        << "2.00"
                                        << "1.50";
    }
    void aStepsLevelChangeReachesTheReadoutsOneTickLater()
    {
        QFETCH(QString, icon);
        QFETCH(int, levelStep);
        QFETCH(QString, readout);
        QFETCH(QString, before);
        QFETCH(QString, after);
        PetFixture pet;
        ui::Form1 &form = *pet.form;
        const auto &shown = static_cast<const ui::Label &>(*form.find(readout));
        pet.loop.advance(clickAt);
        pet.click(::icon(pet, icon));
        auto tickUntilStep = [&](int step) {
            while (form.Label3.text() != QString::number(step))
                pet.loop.advance(10);
        };
        tickUntilStep(levelStep);
        QCOMPARE(shown.text(), before);
        tickUntilStep(levelStep + 1);
        QCOMPARE(shown.text(), after);
    }

    // While one action runs, the icons of the other two do nothing: the
    // running action keeps its step and ends with only its own change.
    void aClickOnAnotherIconWhileAnActionRunsIsIgnored_data()
    {
        QTest::addColumn<QString>("running");
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<float>("promille");
        QTest::addColumn<float>("nikotin");
        QTest::addColumn<float>("hunger");
        QTest::newRow("cigarette while drinking") << "imgFlasche"
                                                  << "imgZigarette" << 2.25f << 50.f << 55.f;
        QTest::newRow("vomit while drinking") << "imgFlasche"
                                              << "imgKotzen" << 2.25f << 50.f << 55.f;
        QTest::newRow("bottle while smoking") << "imgZigarette"
                                              << "imgFlasche" << 2.f << 65.f << 50.f;
        QTest::newRow("vomit while smoking") << "imgZigarette"
                                             << "imgKotzen" << 2.f << 65.f << 50.f;
        QTest::newRow("bottle while vomiting") << "imgKotzen"
                                               << "imgFlasche" << 1.5f << 50.f << 25.f;
        QTest::newRow("cigarette while vomiting") << "imgKotzen"
                                                  << "imgZigarette" << 1.5f << 50.f << 25.f;
    }
    void aClickOnAnotherIconWhileAnActionRunsIsIgnored()
    {
        QFETCH(QString, running);
        QFETCH(QString, clicked);
        QFETCH(float, promille);
        QFETCH(float, nikotin);
        QFETCH(float, hunger);

        PetFixture pet;
        ui::Form1 &form = *pet.form;
        pet.loop.advance(clickAt);
        pet.click(icon(pet, running));
        pet.seconds(2);
        const QString action = form.lblAktion.text();
        QCOMPARE(form.Label3.text(), QString("2"));
        const QStringList before = pet.shownOf(actionPictures);

        pet.click(icon(pet, clicked));
        QCOMPARE(form.lblAktion.text(), action);
        QCOMPARE(form.Label3.text(), QString("2"));
        QCOMPARE(pet.shownOf(actionPictures), before);

        pet.seconds(10);
        QCOMPARE(form.lblAktion.text(), QString());
        QCOMPARE(form.PBarPromille.value(), promille);
        QCOMPARE(form.PBarNikotin.value(), nikotin);
        QCOMPARE(form.PBarHunger.value(), hunger);
    }

    // A click on the icon of the running action goes back to step 0. The
    // picture of the interrupted step stays until a step of the new pass
    // hides it, and the level step, passed again, changes the levels again.
    void aClickOnTheRunningActionsIconStartsItOver_data()
    {
        QTest::addColumn<QString>("icon");
        QTest::addColumn<int>("clickedAfterStep");
        QTest::addColumn<QString>("lingering");
        QTest::addColumn<int>("goneAtNewStep");
        QTest::addColumn<float>("promille");
        QTest::addColumn<float>("nikotin");
        QTest::addColumn<float>("hunger");
        QTest::newRow("drink after its burp: twice the change")
            << "imgFlasche" << 5 << "imgRuelps" << 6 << 2.5f << 50.f << 60.f;
        QTest::newRow("smoke after its nicotine: twice the change")
            << "imgZigarette" << 6 << "imgPusten1" << 5 << 2.f << 80.f << 50.f;
        QTest::newRow("smoke while the second blowing frame shows")
            << "imgZigarette" << 5 << "imgPusten2" << 4 << 2.f << 65.f << 50.f;
        QTest::newRow("vomit between its frames 3 and 4")
            << "imgKotzen" << 3 << "imgKotzen3" << 1 << 1.5f << 50.f << 25.f;
    }
    void aClickOnTheRunningActionsIconStartsItOver()
    {
        QFETCH(QString, icon);
        QFETCH(int, clickedAfterStep);
        QFETCH(QString, lingering);
        QFETCH(int, goneAtNewStep);
        QFETCH(float, promille);
        QFETCH(float, nikotin);
        QFETCH(float, hunger);

        PetFixture pet;
        ui::Form1 &form = *pet.form;
        pet.loop.advance(clickAt);
        pet.click(::icon(pet, icon));
        while (form.Label3.text() != QString::number(clickedAfterStep))
            pet.loop.advance(100);
        pet.loop.advance(100);

        // From here on each step of the new pass is looked at, until the
        // interrupted picture is first gone.
        int goneAt = -1;
        QStringList drawingWithIt;
        pet.afterEveryStep([&] {
            if (goneAt >= 0)
                return;
            const int step = form.Label3.text().toInt();
            if (!form.find(lingering)->isVisible())
                goneAt = step;
            else if (form.imgZiehen.isVisible())
                drawingWithIt << QString::number(step);
        });
        pet.click(::icon(pet, icon));
        QCOMPARE(form.Label3.text(), QString("0"));
        QVERIFY(!form.lblAktion.text().isEmpty());
        pet.seconds(10);

        QCOMPARE(goneAt, goneAtNewStep);
        if (icon == "imgZigarette")
            QCOMPARE(drawingWithIt, QStringList({ "1", "2" }));
        QCOMPARE(form.lblAktion.text(), QString());
        QCOMPARE(form.PBarPromille.value(), promille);
        QCOMPARE(form.PBarNikotin.value(), nikotin);
        QCOMPARE(form.PBarHunger.value(), hunger);
    }

    // A vomit started over between its frames 3 and 4 finds Timer3 still
    // at 200 ms: its steps 1 to 4 come 200 ms apart, and step 4 brings back
    // the second.
    void aVomitStartedOverDuringItsShortStepRunsFastUntilStep4()
    {
        PetFixture pet;
        pet.loop.advance(clickAt);
        pet.click(pet.form->imgKotzen);
        pet.loop.advance(2600); // step 3 came at 2500 ms after the click
        QCOMPARE(pet.form->Label3.text(), QString("3"));

        StepLog log(pet);
        pet.click(pet.form->imgKotzen);
        const std::int64_t restart = pet.loop.now();
        pet.seconds(5);

        const std::pair<int, std::int64_t> expected[] = { { 0, 0 }, { 1, 100 }, { 2, 300 },
            { 3, 500 }, { 4, 700 }, { 5, 1700 }, { 6, 2700 } };
        for (const auto &[step, after] : expected) {
            QVERIFY2(log.steps.count(step), qPrintable(QString("step %1").arg(step)));
            QCOMPARE(log.steps.at(step).at - restart, after);
        }
        QCOMPARE(log.steps.at(4).interval, 1000);
        QCOMPARE(pet.form->PBarHunger.value(), 25.f);
    }

    // In the first second after the window is created the step counter
    // still reads "0": writing "0" changes nothing, so step 0 does not run
    // in the click, and the action begins with step 1 at the first tick.
    void aClickWhileTheCounterStillReadsZeroWaitsForTheFirstTick()
    {
        PetFixture pet;
        ui::Form1 &form = *pet.form;
        pet.loop.advance(500);
        StepLog log(pet);
        pet.click(form.imgKotzen);
        QCOMPARE(form.lblAktion.text(), QString("kotzen"));
        QVERIFY(log.steps.empty());
        // A step 0 would have hidden the smoke and placed the frames.
        QCOMPARE(pet.shownOf(smokeFrames), smokeFrames);
        QVERIFY(form.imgKotzen1.box().left() != ui::Form1::closeUpLeft);

        pet.loop.advance(500);
        QCOMPARE(log.steps.size(), std::size_t(1));
        QCOMPARE(log.steps.begin()->first, 1);
        QCOMPARE(log.steps.at(1).at, std::int64_t(1000));
        QCOMPARE(log.steps.at(1).pictures, QStringList({ "imgKotzen1" }));
    }

    // The vomit frames wait outside the window; every tick puts them at
    // left 940, top 700, whether an action runs or not.
    void everyTickPlacesTheVomitFramesOverTheScene()
    {
        PetFixture pet;
        ui::Form1 &form = *pet.form;
        ui::Picture *frames[]
            = { &form.imgKotzen1, &form.imgKotzen2, &form.imgKotzen3, &form.imgKotzen4 };
        for (ui::Picture *frame : frames)
            QVERIFY(frame->box().left() > form.clientSize().width());
        for (int tick = 1; tick <= 3; ++tick) {
            pet.seconds(1);
            for (ui::Picture *frame : frames) {
                QCOMPARE(
                    frame->box().topLeft(), QPoint(ui::Form1::closeUpLeft, ui::Form1::closeUpTop));
                frame->setLeft(0);
                frame->setTop(0);
            }
        }
        QCOMPARE(form.lblAktion.text(), QString());
    }

    // The icons the player sees are what starts an action: a click on the
    // bottle's place starts the drink; a hidden bottle is not there to be
    // clicked.
    void onlyAVisibleIconCanBeClicked()
    {
        PetFixture pet;
        ui::Form1 &form = *pet.form;
        pet.seconds(1.5);
        form.imgFlasche.hide();
        pet.clickOnPlaceOf(form.imgFlasche);
        QCOMPARE(form.lblAktion.text(), QString());
        form.imgFlasche.show();
        pet.clickOnPlaceOf(form.imgFlasche);
        QCOMPARE(form.lblAktion.text(), QString("trinken"));
    }
};

QTEST_GUILESS_MAIN(TestActions)
#include "tst_actions.moc"
