// Text counters: a raise writes the next whole number in digits only, however
// far the counter has come.
#include "petfixture.h"
#include "sim/ticks.h"

#include <QLocale>
#include <QTest>

using namespace zb;
using zb::testing::PetFixture;

class TestCounters : public QObject {
    Q_OBJECT
private slots:
    void init() { QLocale::setDefault(QLocale::c()); }

    // The step counter runs on without bound while no action runs, a day
    // and more when the game is left open, and a clock text from a status
    // file may be as large as the file likes: round numbers must not turn
    // into an exponent.
    void aRaiseWritesDigitsOnly_data()
    {
        QTest::addColumn<QString>("counter");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("step counter after a day and more") << "Label3"
                                                           << "99999"
                                                           << "100000";
        QTest::newRow("step counter, two of them") << "Label3"
                                                   << "199999"
                                                   << "200000";
        QTest::newRow("step counter, a million") << "Label3"
                                                 << "999999"
                                                 << "1000000";
        QTest::newRow("sleep counter") << "Label7"
                                       << "99"
                                       << "100";
        QTest::newRow("seconds from a file") << "lblSekunde"
                                             << "9999999"
                                             << "10000000";
        QTest::newRow("leading zeros go") << "lblSekunde"
                                          << "0099"
                                          << "100";
    }
    void aRaiseWritesDigitsOnly()
    {
        QFETCH(QString, counter);
        QFETCH(QString, before);
        QFETCH(QString, after);
        PetFixture pet;
        auto &label = static_cast<ui::Label &>(*pet.form->find(counter));
        label.setText(before);
        sim::raise(label);
        QCOMPARE(label.text(), after);
    }

    // The same through the ticks that raise them.
    void theTicksCountOnPastARoundNumber()
    {
        PetFixture pet;
        ui::Form1 &form = *pet.form;
        pet.seconds(0.5);
        form.Label3.setText("99999");
        form.lblSekunde.setText("99999");
        pet.seconds(1);
        QCOMPARE(form.Label3.text(), QString("100000"));
        QCOMPARE(form.lblSekunde.text(), QString("100000"));
        QCOMPARE(form.lblAktion.text(), QString());
    }
};

QTEST_GUILESS_MAIN(TestCounters)
#include "tst_counters.moc"
