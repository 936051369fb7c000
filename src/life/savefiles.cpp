/*
 * Keeps a pet's status and name in two files of one directory, leaving the text form to savetext
 * and the disk to savedisk. Content is turned into bytes before savedisk gets it, and resultOf
 * makes a German message of whatever savedisk reports back. The reads report no reason: a file
 * that cannot be used gives nothing. The object holds just the directory and caches no content, so
 * a read goes to the disk again.
 */
#include "savefiles.h"

#include "savedisk.h"

#include <QDir>
#include <QFile>

namespace zb::life {

namespace {

const auto statusFileName = QStringLiteral("stat.sav");
const auto nameFileName = QStringLiteral("drobelk.sav");

// An empty `why` means that nothing failed. Otherwise `what`, a colon and the reason become one
// message, so `what` is passed without a closing full stop.
WriteResult resultOf(const QString &what, const savedisk::Failure &why)
{
    if (!why)
        return WriteResult::success();
    return WriteResult::failure(what + QStringLiteral(": ") + *why);
}

} // namespace

SaveFiles::SaveFiles(QString directory)
    : m_directory(std::move(directory))
{ }

QString SaveFiles::defaultDirectory()
{
    return savedisk::defaultDirectory();
}

QString SaveFiles::privateDirectory() const
{
    return savedisk::privateFolder(m_directory);
}

// Without a directory there are no files: never the working directory's.
QString SaveFiles::statusPath() const
{
    return m_directory.isEmpty() ? QString() : QDir(m_directory).filePath(statusFileName);
}

QString SaveFiles::namePath() const
{
    return m_directory.isEmpty() ? QString() : QDir(m_directory).filePath(nameFileName);
}

bool SaveFiles::takeOverOldSaves() const
{
    return savedisk::copyOldSaves(
        savedisk::oldDirectory(), m_directory, { statusFileName, nameFileName });
}

std::optional<StatusItems> SaveFiles::readStatus() const
{
    const auto beginning = savedisk::readBeginning(statusPath(), savetext::readLimit);
    if (!beginning)
        return std::nullopt;
    // The flag matters for a file longer than readLimit: an item that runs into the cut is refused
    // instead of being taken for a shorter value.
    savetext::ItemReader reader(savetext::decode(beginning->bytes), beginning->complete);
    StatusItems items;
    for (QString &item : items) {
        auto next = reader.next();
        // One missing item drops the whole record: five items give nothing, not five texts and an
        // empty one. Items after the sixth are not looked at.
        if (!next)
            return std::nullopt;
        item = std::move(*next);
    }
    return items;
}

std::optional<QString> SaveFiles::readName(qsizetype keep) const
{
    QFile file(namePath());
    if (!savedisk::openForReading(file))
        return std::nullopt;
    return savetext::readFirstItem(file, keep);
}

WriteResult SaveFiles::writeStatus(const QString &hours, const QString &minutes,
    const QString &seconds, float alcohol, float nicotine, float satiety)
{
    const QString what = QStringLiteral("Der Spielstand konnte nicht gespeichert werden");
    // The record is complete before the disk is touched, so a level that is infinite or not a
    // number leaves the existing file as it was.
    const auto record = savetext::statusRecord(hours, minutes, seconds, alcohol, nicotine, satiety);
    if (!record)
        return WriteResult::failure(what + QStringLiteral(": Ein Wert ist keine Zahl."));
    return resultOf(what, savedisk::replaceFile(m_directory, statusPath(), *record));
}

WriteResult SaveFiles::ensureStatusFile()
{
    return resultOf(QStringLiteral("Die Spielstanddatei konnte nicht angelegt werden"),
        savedisk::createIfMissing(m_directory, statusPath()));
}

// The name is not checked here: A"B goes out as "A"B" and reads back as A. Ask whyNameCannotBeKept
// first when the exact name matters.
WriteResult SaveFiles::appendName(const QString &name)
{
    return resultOf(QStringLiteral("Der Name konnte nicht gespeichert werden"),
        savedisk::appendToFile(m_directory, namePath(), savetext::textItemLine(name)));
}

std::optional<QString> SaveFiles::whyNameCannotBeKept(const QString &name)
{
    QString notHeld = savetext::charactersNotHeld(name);
    if (notHeld.isEmpty())
        return std::nullopt;
    QStringList characters;
    for (qsizetype i = 0; i < notHeld.size(); ++i) {
        // A character beyond the 16-bit range takes two units and must stay in one piece. For a
        // quote followed by an emoji, notHeld has three units: the quote is taken at 0, the pair
        // at 1, and the loop ends with two characters, which selects the plural wording.
        const qsizetype length = notHeld[i].isHighSurrogate() ? 2 : 1;
        characters << notHeld.mid(i, length);
        i += length - 1;
    }
    return QStringLiteral("Der Name kann so nicht gespeichert werden: Die Namensdatei kann "
                          "%1 nicht aufnehmen. Bitte gib den Namen ohne %2 ein.")
        .arg(characters.size() == 1 ? QStringLiteral("das Zeichen ") + characters.front()
                                    : QStringLiteral("die Zeichen ") + characters.join(u' '),
            characters.size() == 1 ? QStringLiteral("dieses Zeichen")
                                   : QStringLiteral("diese Zeichen"));
}

WriteResult SaveFiles::deleteStatusFile()
{
    return resultOf(QStringLiteral("Der Spielstand konnte nicht gelöscht werden"),
        savedisk::removeFile(m_directory, statusPath()));
}

WriteResult SaveFiles::deleteNameFile()
{
    return resultOf(QStringLiteral("Der Name konnte nicht gelöscht werden"),
        savedisk::removeFile(m_directory, namePath()));
}

} // namespace zb::life
