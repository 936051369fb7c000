// One simulated day of the pet through the virtual event loop, on the
// game's timer schedule: the clock, the simulation and the smoke, with the
// status colour check run whenever its inputs change. For comparison, the
// same day with the colour check fired at its 10 ms interval as well, as a
// timer that is never stopped would wake. Prints the processor time (which other programs on the
// machine disturb less than the wall time), the timer events and the cost of one second of play.
#include "petfixture.h"

#include <QCoreApplication>

#include <cstdio>
#include <ctime>

namespace {

struct Day {
    double bestSeconds = 1e9;
    std::int64_t events = 0;
};

Day measure(const char *schedule, bool everyTenMs)
{
    const int runs = 5;
    Day day;
    for (int run = 0; run < runs; ++run) {
        zb::testing::PetFixture pet;
        pet.loop.setFireInputDrivenTimers(everyTenMs);
        const std::clock_t start = std::clock();
        pet.seconds(86400);
        const double seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
        day.bestSeconds = std::min(day.bestSeconds, seconds);
        day.events = pet.loop.firedCount();
        std::printf("%s, run %d: %.3f s, clock %s:%s:%s\n", schedule, run + 1, seconds,
            qPrintable(pet.form->lblStunde.text()), qPrintable(pet.form->lblMinute.text()),
            qPrintable(pet.form->lblSekunde.text()));
    }
    std::printf("%s: one simulated day best %.3f s of processor time, %lld timer events, "
                "%.2f us per second of play\n",
        schedule, day.bestSeconds, static_cast<long long>(day.events),
        day.bestSeconds / 86400 * 1e6);
    return day;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const Day game = measure("game's schedule", false);
    measure("with the 10 ms colour check", true);
    std::printf(
        "one simulated day on the game's schedule: best %.3f s (goal < 2 s)\n", game.bestSeconds);
    return 0;
}
