#include "keptrenderings.h"

#include "rendering.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <optional>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zb::desktop {

namespace {

// No rendering of the game's comes near this size.
constexpr qint64 largestFile = 64 * 1024 * 1024;

// The bytes of a kept rendering, at most `limit` of them: only from a
// regular file, never through a link, and without waiting on a pipe.
std::optional<QByteArray> readRegularFile(const QString &path, qint64 limit)
{
    QFile file;
#ifdef Q_OS_WIN
    const QFileInfo info(path);
    if (!info.isFile() || info.isSymLink())
        return std::nullopt;
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
#else
    const int fd = ::open(
        QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat info { };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)
        || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
#endif
    // As many bytes as the file has: a buffer of the largest size allowed
    // would be fresh memory the system must map and take back for each
    // picture. A file that changes while it is read fails its check sum.
    const qint64 size = file.size();
    if (size > limit)
        return std::nullopt;
    QByteArray bytes(size, Qt::Uninitialized);
    if (file.read(bytes.data(), size) != size || file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

// A folder for each version of Qt and of the saved form: a rendering is
// only the same with the same rasteriser.
QString folderName()
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(Rendering::savedMark);
    hash.addData(QByteArrayView(qVersion()));
    return QString::fromLatin1(hash.result().toHex().left(16));
}

bool isFolderName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{16}$"));
    return pattern.match(name).hasMatch();
}

bool isFileName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{40}\\.tiles$"));
    return pattern.match(name).hasMatch();
}

} // namespace

KeptRenderings::KeptRenderings(const QString &directory)
    : m_folder(directory + u'/' + folderName())
{ }

QString KeptRenderings::fileNameOf(
    const QString &name, const Placement &placement, const QByteArray &svg)
{
    const QRectF box = placement.box.translated(-QPointF(placement.pixels.topLeft()));
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(QStringLiteral("%1 %2 %3 %4 %5 %6 %7\n")
                     .arg(name)
                     .arg(placement.pixels.width())
                     .arg(placement.pixels.height())
                     .arg(box.x(), 0, 'g', 17)
                     .arg(box.y(), 0, 'g', 17)
                     .arg(box.width(), 0, 'g', 17)
                     .arg(box.height(), 0, 'g', 17)
                     .toUtf8());
    hash.addData(svg);
    return QString::fromLatin1(hash.result().toHex()) + QStringLiteral(".tiles");
}

QString KeptRenderings::fileOf(const QString &fileName) const
{
    return m_folder + u'/' + fileName;
}

std::shared_ptr<const Rendering> KeptRenderings::read(const QString &file, QSize size) const
{
    const auto bytes = readRegularFile(file, largestFile);
    if (!bytes)
        return nullptr;
    auto rendering = Rendering::fromSaved(*bytes);
    return rendering && rendering->size() == size ? rendering : nullptr;
}

void KeptRenderings::save(const QString &file, const Rendering &rendering) const
{
    std::call_once(m_folderMade, [this] {
        const QFileInfo folder(m_folder);
        if (folder.isDir())
            return;
        // The renderings of other versions are of no more use. Only what
        // the game itself made there goes, and a link is never followed:
        // it could lead to files of the same names elsewhere.
        QDir parent = folder.dir();
        for (const QString &old :
            parent.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
            if (!isFolderName(old))
                continue;
            QDir stale(parent.filePath(old));
            for (const QString &saved : stale.entryList(QDir::Files | QDir::NoSymLinks))
                if (isFileName(saved))
                    stale.remove(saved);
            parent.rmdir(old);
        }
        parent.mkdir(folder.fileName(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    const QByteArray bytes = rendering.saved();
    if (bytes.isEmpty())
        return;
    // Whole or not at all, also when two games save the same one. Written
    // unbuffered, so that a full disk fails the write itself and no empty
    // file takes the name.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return;
    for (qsizetype done = 0; done < bytes.size();) {
        const qint64 written = out.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0) {
            out.cancelWriting();
            return;
        }
        done += written;
    }
    out.commit();
}

} // namespace zb::desktop
