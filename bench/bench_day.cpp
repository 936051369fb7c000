// One simulated day of the pet: all four timers for 86,400 s through the
// virtual event loop. Prints the wall time and the events per second.
#include "petfixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = 3;
    double best = 1e9;
    std::int64_t events = 0;
    for (int run = 0; run < runs; ++run) {
        zb::testing::PetFixture pet;
        QElapsedTimer clock;
        clock.start();
        pet.seconds(86400);
        const double seconds = clock.nsecsElapsed() / 1e9;
        best = std::min(best, seconds);
        events = pet.loop.firedCount();
        std::printf("run %d: %.3f s, clock %s:%s:%s\n", run + 1, seconds,
            qPrintable(pet.form->lblStunde.text()), qPrintable(pet.form->lblMinute.text()),
            qPrintable(pet.form->lblSekunde.text()));
    }
    std::printf("one simulated day: best %.3f s (goal < 2 s), %lld timer events, %.1f M events/s\n",
        best, static_cast<long long>(events), events / best / 1e6);
    return 0;
}
