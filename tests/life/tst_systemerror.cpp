// How a failed system call is told to the player: errno values and Windows
// error codes alike become the same German sentences.
#include "life/systemerror.h"

#include <QDir>
#include <QTest>

#include <cerrno>

using zb::life::SystemError;

namespace {

// Written with forward slashes, as Qt keeps paths. No such folder has to exist, since the paths
// serve only as text.
const QString folderPath = QStringLiteral("/saves/zechbold");
const QString filePath = QStringLiteral("/saves/zechbold/stat.sav");

} // namespace

// The rows hold finished errors, made from an errno value or a Windows code, and one test turns
// each into its sentence. Several codes share a sentence, so the expected texts are built once and
// reused.
class TestSystemError : public QObject {
    Q_OBJECT
private slots:
    void everyFailureIsToldInGerman_data()
    {
        QTest::addColumn<SystemError>("error");
        QTest::addColumn<QString>("sentence");
        // The sentences show paths in the system's own form, with backslashes on Windows, so the
        // expected texts are converted while the test passes in the unconverted paths.
        const QString folder = QDir::toNativeSeparators(folderPath);
        const QString file = QDir::toNativeSeparators(filePath);
        const QString full = "Der Datenträger ist voll.";
        const QString denied = "Keine Schreibberechtigung für " + folder + ".";
        const QString protectedDisk = "Der Datenträger mit " + folder + " ist schreibgeschützt.";
        const QString missing = "Der Ordner " + folder + " existiert nicht.";
        const QString fileInTheWay
            = "Der Ordner " + folder + " kann nicht angelegt werden, weil eine Datei im Weg ist.";
        const QString folderInTheWay = "An der Stelle der Datei " + file + " liegt ein Ordner.";
        const QString inUse = "Die Datei " + file
            + " ist gerade von einem anderen Programm geöffnet, etwa einem Virenscanner oder "
              "einem Programm, das Dateien abgleicht. Bitte versuche es gleich noch einmal.";
        // The fallback for codes without a sentence of their own: it names the file and puts the
        // system's text in parentheses.
        auto other = [&](const QString &why) {
            return "Beim Zugriff auf " + file + " ist ein Fehler aufgetreten (" + why + ").";
        };
        // The text given here may appear in the fallback alone; the fixed sentences have no place
        // for it.
        auto fromErrno = [](int code) { return SystemError::fromErrno(code, "system text"); };
        auto fromWindows
            = [](unsigned long code) { return SystemError::fromWindows(code, "text"); };

        QTest::newRow("ENOSPC") << fromErrno(ENOSPC) << full;
#ifdef EDQUOT
        // Not every platform defines this quota error, hence the condition around the row.
        QTest::newRow("EDQUOT") << fromErrno(EDQUOT) << full;
#endif
        QTest::newRow("EACCES") << fromErrno(EACCES) << denied;
        QTest::newRow("EPERM") << fromErrno(EPERM) << denied;
        QTest::newRow("EROFS") << fromErrno(EROFS) << protectedDisk;
        // A missing entry is told as a missing folder, not a missing file.
        QTest::newRow("ENOENT") << fromErrno(ENOENT) << missing;
        QTest::newRow("ENOTDIR") << fromErrno(ENOTDIR) << fileInTheWay;
        QTest::newRow("EEXIST") << fromErrno(EEXIST) << fileInTheWay;
        QTest::newRow("EISDIR") << fromErrno(EISDIR) << folderInTheWay;
        QTest::newRow("EIO") << fromErrno(EIO) << other("system text");

        // The Windows codes are plain numbers with their names in the tags, so these rows need no
        // Windows header and run on other systems too. The errno rows use the macros because their
        // values differ between platforms.
        QTest::newRow("ERROR_DISK_FULL") << fromWindows(112) << full;
        QTest::newRow("ERROR_HANDLE_DISK_FULL") << fromWindows(39) << full;
        QTest::newRow("ERROR_DISK_QUOTA_EXCEEDED") << fromWindows(1295) << full;
        QTest::newRow("ERROR_ACCESS_DENIED") << fromWindows(5) << denied;
        QTest::newRow("ERROR_WRITE_PROTECT") << fromWindows(19) << protectedDisk;
        QTest::newRow("ERROR_FILE_NOT_FOUND") << fromWindows(2) << missing;
        QTest::newRow("ERROR_PATH_NOT_FOUND") << fromWindows(3) << missing;
        QTest::newRow("ERROR_FILE_EXISTS") << fromWindows(80) << fileInTheWay;
        QTest::newRow("ERROR_ALREADY_EXISTS") << fromWindows(183) << fileInTheWay;
        QTest::newRow("ERROR_DIRECTORY") << fromWindows(267) << fileInTheWay;
        QTest::newRow("ERROR_SHARING_VIOLATION") << fromWindows(32) << inUse;
        QTest::newRow("ERROR_LOCK_VIOLATION") << fromWindows(33) << inUse;
        // 28 is ENOSPC to Linux, but "out of paper" to Windows.
        QTest::newRow("ERROR_OUT_OF_PAPER") << fromWindows(28) << other("text");
        QTest::newRow("ERROR_GEN_FAILURE") << fromWindows(31) << other("text");
        // Without a text from the system the parentheses are not left empty but say that the cause
        // is unknown.
        QTest::newRow("no text") << SystemError::fromWindows(31) << other("unbekannte Ursache");
    }
    void everyFailureIsToldInGerman()
    {
        QFETCH(SystemError, error);
        QFETCH(QString, sentence);
        QCOMPARE(zb::life::sentenceFor(error, folderPath, filePath), sentence);
    }
};

// No GUI is started, as nothing here draws.
QTEST_GUILESS_MAIN(TestSystemError)
#include "tst_systemerror.moc"
