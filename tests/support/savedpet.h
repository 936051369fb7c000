#pragma once

#include <QFile>
#include <QTemporaryDir>

namespace zb::testing {

// A save directory holding a pet named Tappich with the birth levels 2.0,
// 50 and 50 and the age 00:00:00, so that the game opens its main window
// at once instead of the birth certificate.
struct SavedPet {
    SavedPet()
    {
        write("stat.sav", "\"00\"\r\n\"00\"\r\n\"00\"\r\n2\r\n50\r\n50\r\n");
        write("drobelk.sav", "\"Tappich\"\r\n");
    }
    QString path() const { return dir.path(); }

    QTemporaryDir dir;

private:
    void write(const char *name, const QByteArray &bytes) const
    {
        QFile file(dir.filePath(QLatin1String(name)));
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }
};

} // namespace zb::testing
