#pragma once

#include "filebytes.h"

#include <QTemporaryDir>

namespace zb::testing {

// A save directory holding a pet named Tappich with the birth levels 2.0,
// 50 and 50 and the age 00:00:00, so that the game opens its main window
// at once instead of the birth certificate. A file that cannot be laid
// down fails the test.
struct SavedPet {
    SavedPet()
    {
        writeBytes(dir.filePath("stat.sav"), "\"00\"\r\n\"00\"\r\n\"00\"\r\n2\r\n50\r\n50\r\n");
        writeBytes(dir.filePath("drobelk.sav"), "\"Tappich\"\r\n");
    }
    QString path() const { return dir.path(); }

    QTemporaryDir dir;
};

} // namespace zb::testing
