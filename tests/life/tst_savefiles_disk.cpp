// Saves on real disks: a save killed at any instant, a full disk and a
// folder nobody may write to never cost the previous record, and the
// player is told what went wrong.
#include "filebytes.h"
#include "life/savefiles.h"
#include "mounts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <map>

#ifdef Q_OS_LINUX
#include <grp.h>
#include <pwd.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <windows.h>
#endif

using zb::life::SaveFiles;

using zb::testing::bytesOf;
using zb::testing::FolderMount;
using zb::testing::writeBytes;

namespace {

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The two records the saver alternates between.
const QByteArray recordA("\"00\"\r\n\"5\"\r\n\"42\"\r\n2.25\r\n50\r\n55\r\n");
const QByteArray recordB("\"1\"\r\n\"59\"\r\n\"7\"\r\n0.19999985\r\n99.75\r\n1e-07\r\n");

#ifdef Q_OS_LINUX
// Fills the disk to its last byte with a file of its own; true when the
// disk then refuses more.
bool fill(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray block(4096, 'f');
    while (file.write(block) > 0) { }
    while (file.write("f", 1) == 1) { }
    return file.error() == QFileDevice::ResourceError;
}

// While it lives the process acts as the user and group nobody, for whom
// a folder of mode 0555 is as closed as for any user (root ignores modes).
class ActingAsNobody {
public:
    ActingAsNobody()
    {
        m_changed = ::geteuid() == 0 && ::setegid(65534) == 0 && ::seteuid(65534) == 0;
    }
    ~ActingAsNobody()
    {
        if (::geteuid() == 0)
            return;
        if (m_changed && (::seteuid(0) != 0 || ::setegid(0) != 0))
            qFatal("cannot become root again");
    }
    ActingAsNobody(const ActingAsNobody &) = delete;
    ActingAsNobody &operator=(const ActingAsNobody &) = delete;
    bool ok() const { return m_changed || ::geteuid() != 0; }

private:
    bool m_changed = false;
};

// Runs the saver once on a folder ("-": the game's own), as the user and
// group `id` when the test runs as root, else as the test's own user; the
// environment is the test's with `environment` on top (an empty value
// unsets). Gives the exit code and the standard error.
std::pair<int, QString> saveOnceAs(
    uid_t id, const QString &folder, const std::map<QString, QString> &environment = {})
{
    QProcess saver;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    for (const auto &[name, value] : environment) {
        if (value.isEmpty())
            variables.remove(name);
        else
            variables.insert(name, value);
    }
    saver.setProcessEnvironment(variables);
    if (::geteuid() == 0) {
        saver.setChildProcessModifier([id] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(id) != 0 || ::setuid(id) != 0)
                ::_exit(99);
        });
    }
    saver.start(QStringLiteral(SAVER_PROGRAM), { folder, "1" });
    if (!saver.waitForFinished(10000) || saver.exitStatus() != QProcess::NormalExit)
        return { -1, QString() };
    return { saver.exitCode(), QString::fromLocal8Bit(saver.readAllStandardError()).trimmed() };
}
#endif

} // namespace

class TestSaveFilesOnDisk : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_folder;
    int m_count = 0;

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_folder = m_dir.filePath(QString::number(++m_count));
        QVERIFY(QDir().mkpath(m_folder));
    }

    // Killed at random instants in the middle of a thousand saves, the
    // saver leaves the status file holding one of its two records, whole.
    void aSaveKilledAtAnyInstantLeavesTheOldOrTheNewRecord()
    {
        const quint32 seed = QRandomGenerator::global()->generate();
        qInfo("random seed %u", seed);
        QRandomGenerator random(seed);
        SaveFiles saves(m_folder + "/zechbold");
        const int kills = 100;
        int fromA = 0;
        for (int i = 0; i < kills; ++i) {
            QProcess saver;
            // Wine now and then fails to start a process right after it
            // killed the last one; this test is about the kill, so a start
            // that fails is tried again.
            const auto start = [&] {
                saver.start(QStringLiteral(SAVER_PROGRAM), { saves.directory(), "1000" });
                return saver.waitForStarted();
            };
            bool started = start();
            for (int retry = 0; !started && retry < 2; ++retry)
                started = start();
            QVERIFY2(started, qPrintable(saver.errorString()));
            QVERIFY2(saver.waitForReadyRead(10000), saver.readAllStandardError().constData());
            QThread::usleep(random.bounded(3000));
            saver.kill();
            QVERIFY(saver.waitForFinished());
            QCOMPARE(saver.exitStatus(), QProcess::CrashExit);

            const QByteArray bytes = bytesOf(saves.statusPath());
            QVERIFY2(bytes == recordA || bytes == recordB, bytes.toHex(' ').constData());
            const auto items = saves.readStatus();
            QVERIFY(items);
            fromA += bytes == recordA;
        }
        // A save cut in the instant between naming its complete temporary
        // file and the rename leaves that file behind, beside the record.
        const QStringList left
            = entries(saves.directory()).filter(QRegularExpression("^stat\\.sav\\..+$"));
        QCOMPARE(entries(saves.directory()).size(), left.size() + 1);
        // Each save removes what killed saves before it left: at most the
        // last kill's file stays.
        QVERIFY2(left.size() <= 1, qPrintable(left.join(' ')));
        qInfo("%d kills: %d left record A, %d record B, %lld a temporary file", kills, fromA,
            kills - fromA, qlonglong(left.size()));
    }

    void aSaveOnAFullDiskIsToldAndKeepsTheOldRecord()
    {
#ifdef Q_OS_LINUX
        FolderMount disk(FolderMount::Kind::SmallDisk, m_folder + "/disk");
        if (!disk.mounted())
            QSKIP("cannot mount a small disk here (needs root)");
        SaveFiles saves(m_folder + "/disk/zechbold");
        QVERIFY(saves.writeStatus("00", "5", "42", 2.25f, 50.f, 55.f));
        QVERIFY(saves.appendName("Rex"));
        QVERIFY(fill(m_folder + "/disk/filler"));

        const auto result = saves.writeStatus("1", "59", "7", 0.19999985f, 99.75f, 1e-7f);
        QVERIFY(!result.ok);
        QCOMPARE(result.error,
            QStringLiteral("Der Spielstand konnte nicht gespeichert werden: "
                           "Der Datenträger ist voll."));
        QCOMPARE(bytesOf(saves.statusPath()), recordA);
        QCOMPARE(entries(saves.directory()), QStringList({ "drobelk.sav", "stat.sav" }));

        // With room again, the same save goes through.
        QVERIFY(QFile::remove(m_folder + "/disk/filler"));
        QVERIFY(saves.writeStatus("1", "59", "7", 0.19999985f, 99.75f, 1e-7f));
        QCOMPARE(bytesOf(saves.statusPath()), recordB);
#else
        QSKIP("small disks are made with Linux mounts");
#endif
    }

    // An appended name is all there or not at all.
    void aNameOnAFullDiskIsToldAndLeavesNoHalfLine_data()
    {
        QTest::addColumn<QByteArray>("before"); // "<none>": no name file
        QTest::addColumn<int>("spare"); // bytes freed after filling
        QTest::addColumn<int>("nameLength");
        const QByteArray blockOfName = '"' + QByteArray(4092, 'a') + "\"\r\n";
        QTest::newRow("the first name") << QByteArray("<none>") << 0 << 3;
        QTest::newRow("after a name that fills its block") << blockOfName << 0 << 3;
        QTest::newRow("a long name of which only a part fits") << blockOfName << 4096 << 6000;
    }
    void aNameOnAFullDiskIsToldAndLeavesNoHalfLine()
    {
#ifdef Q_OS_LINUX
        QFETCH(QByteArray, before);
        QFETCH(int, spare);
        QFETCH(int, nameLength);
        QCOMPARE(before.size() % 4096 == 0 || before == "<none>", true);
        FolderMount disk(FolderMount::Kind::SmallDisk, m_folder + "/disk");
        if (!disk.mounted())
            QSKIP("cannot mount a small disk here (needs root)");
        SaveFiles saves(m_folder + "/disk/zechbold");
        QVERIFY(QDir().mkpath(saves.directory()));
        if (before != "<none>")
            writeBytes(saves.namePath(), before);
        if (spare > 0)
            writeBytes(m_folder + "/disk/spare", QByteArray(spare, 's'));
        QVERIFY(fill(m_folder + "/disk/filler"));
        if (spare > 0)
            QVERIFY(QFile::remove(m_folder + "/disk/spare"));

        const auto result = saves.appendName(QString(nameLength, u'n'));
        QVERIFY(!result.ok);
        QCOMPARE(result.error,
            QStringLiteral("Der Name konnte nicht gespeichert werden: "
                           "Der Datenträger ist voll."));
        if (before == "<none>")
            QVERIFY(!QFileInfo::exists(saves.namePath()));
        else
            QCOMPARE(bytesOf(saves.namePath()), before);

        // What a failed append had taken is free again: room for the next.
        QVERIFY(QFile::remove(m_folder + "/disk/filler"));
        QVERIFY(saves.appendName("Rex"));
        QCOMPARE(bytesOf(saves.namePath()),
            (before == "<none>" ? QByteArray() : before) + "\"Rex\"\r\n");
#else
        QSKIP("small disks are made with Linux mounts");
#endif
    }

    // A status file made read-only in a folder the player may write to:
    // the save names that file, and leaves it as it is.
    void aSaveOverAReadOnlyStatusFileNamesThatFile()
    {
#ifdef Q_OS_LINUX
        const uid_t nobody = 65534;
        QVERIFY(QFile::setPermissions(m_dir.path(),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                | QFile::ExeOther));
        SaveFiles saves(m_folder + "/zechbold");
        QVERIFY(saves.writeStatus("00", "5", "42", 2.25f, 50.f, 55.f));
        QVERIFY(QFile::setPermissions(saves.statusPath(), QFile::ReadOwner | QFile::ReadOther));
        if (::geteuid() == 0) {
            for (const QString &path : { saves.directory(), saves.statusPath() })
                QCOMPARE(::chown(QFile::encodeName(path).constData(), nobody, nobody), 0);
        }
        const auto [exitCode, error] = saveOnceAs(nobody, saves.directory());
        QCOMPARE(exitCode, 1);
        QCOMPARE(error,
            "Der Spielstand konnte nicht gespeichert werden: Keine Schreibberechtigung für "
                + saves.statusPath() + ".");
        QCOMPARE(bytesOf(saves.statusPath()), recordA);
        QCOMPARE(entries(saves.directory()), QStringList { "stat.sav" });
#else
        QSKIP("needs Linux users");
#endif
    }

    // A user without HOME and without a home folder in the passwd database
    // has no save folder: the save says so, and nothing is written, least
    // of all under the root of the file system.
    void withoutAnyHomeFolderASaveIsRefused()
    {
#ifdef Q_OS_LINUX
        const uid_t stranger = 54321;
        if (::geteuid() != 0)
            QSKIP("needs root to act as a user without a passwd entry");
        if (::getpwuid(stranger))
            QSKIP("the user id meant to be unknown has a passwd entry here");
        const bool rootDataBefore = QFileInfo::exists("/.local");
        const auto [exitCode, error] = saveOnceAs(stranger, "-",
            { { "HOME", QString() },
                { "XDG_DATA_HOME",
                    QString() } });
        QCOMPARE(exitCode, 1);
        QCOMPARE(error,
            QStringLiteral("Der Spielstand konnte nicht gespeichert werden: Es ist kein Ordner "
                           "für den Spielstand bekannt: weder HOME noch die Benutzerdatenbank "
                           "nennen ein Home-Verzeichnis."));
        QCOMPARE(QFileInfo::exists("/.local"), rootDataBefore);
#else
        QSKIP("needs Linux users");
#endif
    }

    // A folder that may not be written: every write says so in German,
    // and both files keep their bytes.
    void writesWhereNothingMayBeWrittenAreToldAndKeepTheFiles_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("reason"); // %1: the folder meant
        QTest::newRow("no permission") << "no permission"
                                       << "Keine Schreibberechtigung für %1.";
        QTest::newRow("read-only disk") << "read-only disk"
                                        << "Der Datenträger mit %1 ist schreibgeschützt.";
    }
    void writesWhereNothingMayBeWrittenAreToldAndKeepTheFiles()
    {
#ifdef Q_OS_LINUX
        QFETCH(QString, how);
        QFETCH(QString, reason);
        std::optional<FolderMount> disk;
        QString base = m_folder;
        if (how == "read-only disk") {
            disk.emplace(FolderMount::Kind::SmallDisk, m_folder + "/disk");
            if (!disk->mounted())
                QSKIP("cannot mount a small disk here (needs root)");
            base = m_folder + "/disk";
        }
        SaveFiles saves(base + "/zechbold");
        SaveFiles empty(base + "/zechbold/empty");
        SaveFiles unmade(base + "/zechbold/unmade");
        QVERIFY(saves.writeStatus("00", "5", "42", 2.25f, 50.f, 55.f));
        QVERIFY(saves.appendName("Rex"));
        QVERIFY(QDir().mkpath(empty.directory()));
        const QByteArray nameBytes = bytesOf(saves.namePath());

        std::optional<ActingAsNobody> nobody;
        if (how == "no permission") {
            QVERIFY(QFile::setPermissions(m_dir.path(),
                QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                    | QFile::ExeOther));
            const auto closed
                = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther;
            for (const QString &path : { m_folder, saves.directory(), empty.directory() })
                QVERIFY(QFile::setPermissions(path, closed));
            for (const QString &path : { saves.statusPath(), saves.namePath() })
                QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadOther));
            nobody.emplace();
            if (!nobody->ok())
                QSKIP("cannot act as an ordinary user here");
        } else {
            QVERIFY(disk->makeReadOnly());
        }

        auto told = [&](const zb::life::WriteResult &result, const QString &what,
                        const QString &folder) {
            QVERIFY(!result.ok);
            QCOMPARE(result.error, what + ": " + reason.arg(QDir::toNativeSeparators(folder)));
        };
        const QString saving = "Der Spielstand konnte nicht gespeichert werden";
        told(saves.writeStatus("1", "59", "7", 0.19999985f, 99.75f, 1e-7f), saving,
            saves.directory());
        told(
            saves.appendName("Bert"), "Der Name konnte nicht gespeichert werden", saves.namePath());
        told(saves.deleteStatusFile(), "Der Spielstand konnte nicht gelöscht werden",
            saves.directory());
        told(saves.deleteNameFile(), "Der Name konnte nicht gelöscht werden", saves.directory());
        QVERIFY(saves.ensureStatusFile()); // it is there already
        const QString creating = "Die Spielstanddatei konnte nicht angelegt werden";
        told(empty.ensureStatusFile(), creating, empty.directory());
        told(empty.appendName("Bert"), "Der Name konnte nicht gespeichert werden",
            empty.directory());
        told(empty.writeStatus("0", "0", "0", 2, 50, 50), saving, empty.directory());
        told(unmade.writeStatus("0", "0", "0", 2, 50, 50), saving, saves.directory());
        nobody.reset();
        if (how == "no permission") {
            for (const QString &path : { m_folder, saves.directory(), empty.directory() })
                QVERIFY(QFile::setPermissions(
                    path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }

        QCOMPARE(bytesOf(saves.statusPath()), recordA);
        QCOMPARE(bytesOf(saves.namePath()), nameBytes);
        QCOMPARE(entries(saves.directory()), QStringList({ "drobelk.sav", "empty", "stat.sav" }));
        QVERIFY(entries(empty.directory()).isEmpty());
        QCOMPARE(saves.readName(100), std::optional<QString>("Rex"));
        QVERIFY(saves.readStatus());
#else
        QSKIP("needs Linux mounts and users");
#endif
    }

#ifdef Q_OS_WIN
    // A virus scanner or a program that keeps files in step holds a save
    // file open for a moment, letting nobody else at it: the player is told
    // so and to try again, and the file keeps its bytes.
    void aFileHeldByAnotherProgramIsToldAndKept_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("what");
        QTest::newRow("save") << "save"
                              << "Der Spielstand konnte nicht gespeichert werden";
        QTest::newRow("name") << "name"
                              << "Der Name konnte nicht gespeichert werden";
        QTest::newRow("delete status") << "delete status"
                                       << "Der Spielstand konnte nicht gelöscht werden";
        QTest::newRow("delete name") << "delete name"
                                     << "Der Name konnte nicht gelöscht werden";
    }
    void aFileHeldByAnotherProgramIsToldAndKept()
    {
        QFETCH(QString, operation);
        QFETCH(QString, what);
        SaveFiles saves(m_folder + "/zechbold");
        QVERIFY(saves.writeStatus("00", "5", "42", 2.25f, 50.f, 55.f));
        QVERIFY(saves.appendName("Rex"));
        const bool onStatus = operation == "save" || operation == "delete status";
        const QString path = onStatus ? saves.statusPath() : saves.namePath();
        const QByteArray before = bytesOf(path);
        const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
        const HANDLE held = ::CreateFileW(native.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
            FILE_ATTRIBUTE_NORMAL, nullptr);
        QVERIFY(held != INVALID_HANDLE_VALUE);
        const auto result = operation == "save" ? saves.writeStatus("1", "1", "1", 2, 50, 50)
            : operation == "name"               ? saves.appendName("Bert")
            : operation == "delete status"      ? saves.deleteStatusFile()
                                                : saves.deleteNameFile();
        ::CloseHandle(held);
        QVERIFY(!result.ok);
        QCOMPARE(result.error,
            what + ": Die Datei " + QDir::toNativeSeparators(path)
                + " ist gerade von einem anderen Programm geöffnet, etwa einem Virenscanner oder "
                  "einem Programm, das Dateien abgleicht. Bitte versuche es gleich noch einmal.");
        QCOMPARE(bytesOf(path), before);
        QCOMPARE(entries(saves.directory()), QStringList({ "drobelk.sav", "stat.sav" }));
    }
#endif
};

QTEST_GUILESS_MAIN(TestSaveFilesOnDisk)
#include "tst_savefiles_disk.moc"
