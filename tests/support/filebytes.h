#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTest>

namespace zb::testing {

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

// Everything in a directory and below it: the names and kinds, and the
// bytes and modification time of each file, to see that nothing was
// touched.
inline QStringList snapshot(const QString &directory)
{
    QStringList entries;
    const QDir dir(directory);
    for (const QFileInfo &entry : dir.entryInfoList(
             QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name)) {
        if (entry.isDir()) {
            entries << entry.fileName() + "/ " + snapshot(entry.filePath()).join(QLatin1Char('|'));
        } else {
            entries << entry.fileName() + " " + bytesOf(entry.filePath()).toHex() + " "
                    + entry.lastModified().toString(Qt::ISODateWithMs);
        }
    }
    return entries;
}

} // namespace zb::testing
