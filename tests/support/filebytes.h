#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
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

} // namespace zb::testing
