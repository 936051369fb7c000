#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTest>

namespace zb::testing {

// Bytes written as hexadecimal digits.
inline QByteArray hex(const char *digits)
{
    return QByteArray::fromHex(digits);
}

// A status record as the game writes it: the age 00:5:42 and the levels
// 2.25, 50 and 55, each line ended by CR LF.
inline const QByteArray exampleRecord = hex("223030220d0a"
                                            "2235220d0a"
                                            "223432220d0a"
                                            "322e32350d0a"
                                            "35300d0a"
                                            "35350d0a");

// The bytes of a file, or "<missing>" when it cannot be read.
inline QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Lays a file down byte for byte; a test that cannot do so fails.
inline void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Everything in a directory and below it: the names and kinds, the bytes
// and modification time of each file, and where each link points, to see
// that nothing was touched.
inline QStringList snapshot(const QString &directory)
{
    QStringList entries;
    const QDir dir(directory);
    for (const QFileInfo &entry : dir.entryInfoList(
             QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name)) {
        if (entry.isSymLink()) {
            entries << entry.fileName() + " -> " + entry.symLinkTarget();
        } else if (entry.isDir()) {
            entries << entry.fileName() + "/ " + snapshot(entry.filePath()).join(QLatin1Char('|'));
        } else if (entry.isFile()) {
            entries << entry.fileName() + " " + bytesOf(entry.filePath()).toHex() + " "
                    + entry.lastModified().toString(Qt::ISODateWithMs);
        } else {
            // A pipe or a device is never opened: it could wait for ever.
            entries << entry.fileName() + " <special> "
                    + entry.lastModified().toString(Qt::ISODateWithMs);
        }
    }
    return entries;
}

} // namespace zb::testing
