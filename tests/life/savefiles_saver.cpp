// Saves the status record over and over, alternating two records, so that
// a test can kill it in the middle of a save: savefiles_saver FOLDER COUNT.
// Says "saving" on its standard output once the first save is done, and
// why a save failed on its standard error. The FOLDER "-" stands for the
// game's own save folder.
#include "life/savefiles.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    zb::life::SaveFiles saves(
        folder == QLatin1String("-") ? zb::life::SaveFiles::defaultDirectory() : folder);
    const int count = std::atoi(argv[2]);
    for (int i = 0; i < count; ++i) {
        const bool first = i % 2 == 0;
        const auto result = first ? saves.writeStatus("00", "5", "42", 2.25f, 50.f, 55.f)
                                  : saves.writeStatus("1", "59", "7", 0.19999985f, 99.75f, 1e-7f);
        if (!result) {
            std::fprintf(stderr, "%s\n", qPrintable(result.error));
            return 1;
        }
        if (i == 0) {
            std::puts("saving");
            std::fflush(stdout);
        }
    }
    return 0;
}
