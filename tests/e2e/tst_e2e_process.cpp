// The program as a process: started twice on one save folder, killed and
// started again, and left in every way the player has. Two builds of the
// game run here: the game as shipped, and the same game with a player
// inside that reports what it sees and makes one move (scriptedplayer.cpp).
#include "filebytes.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#ifdef Q_OS_UNIX
#include <csignal>
#endif

using zb::testing::bytesOf;
using zb::testing::writeBytes;

namespace {

const QString game = QStringLiteral(ZECHBOLD_GAME);
const QString playedGame = QStringLiteral(ZECHBOLD_PLAYED_GAME);

// Generous: a sanitizer build on a busy machine starts slowly.
constexpr int waitMs = 60000;

const QByteArray savedStatus = "\"00\"\r\n\"00\"\r\n\"00\"\r\n2.00\r\n50\r\n50\r\n";

// A home of its own for each test: the save folder under it and a runtime
// directory, so that no other game is met and nothing outside is touched.
// The game's lock lies in the save folder.
struct Home {
    Home()
    {
        QDir(dir.path()).mkpath("run");
        QFile::setPermissions(
            runtimeDirectory(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString saveFolder() const { return dir.filePath("data/zechbold"); }
    QString runtimeDirectory() const { return dir.filePath("run"); }
    void savePet() const
    {
        QDir().mkpath(saveFolder());
        writeBytes(saveFolder() + "/stat.sav", savedStatus);
        writeBytes(saveFolder() + "/drobelk.sav", "\"Rex\"\r\n");
    }
    // Names, bytes and times of change of everything in the save folder,
    // or of the pet's files alone.
    enum class Files { All, Pet };
    QStringList saveFolderState(Files files = Files::All) const
    {
        QStringList state;
        const QDir folder(saveFolder());
        for (const QFileInfo &entry :
            folder.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            if (files == Files::Pet && entry.fileName() == "zechbold.lock")
                continue;
            state << entry.fileName() + " " + bytesOf(entry.filePath()).toHex() + " "
                    + entry.lastModified().toString(Qt::ISODateWithMs);
        }
        return state;
    }
    bool lockLeft() const { return QFileInfo(saveFolder() + "/zechbold.lock").isFile(); }

    QTemporaryDir dir;
};

// One run of a game on a home.
class Run {
public:
    // `runtime` is the session's runtime folder, or "" for none.
    Run(const Home &home, const QString &program, const QByteArray &move = {},
        std::optional<QString> runtime = std::nullopt)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home.dir.path());
        environment.insert("XDG_DATA_HOME", home.dir.filePath("data"));
        if (!runtime)
            environment.insert("XDG_RUNTIME_DIR", home.runtimeDirectory());
        else if (runtime->isEmpty())
            environment.remove("XDG_RUNTIME_DIR");
        else
            environment.insert("XDG_RUNTIME_DIR", *runtime);
        // A relative runtime folder is somewhere else in every folder the
        // game is started from.
        if (runtime && QDir::isRelativePath(*runtime)) {
            const QString elsewhere = home.dir.filePath("elsewhere");
            QDir().mkpath(elsewhere);
            m_process.setWorkingDirectory(elsewhere);
        }
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("ZECHBOLD_PLAY", QString::fromLatin1(move));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(program, {});
    }
    ~Run()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    // Waits until the game reports this line, counting only the lines
    // after the one the last wait found.
    bool reports(const QString &line)
    {
        const QDeadlineTimer deadline(waitMs);
        for (;;) {
            while (m_process.canReadLine()) {
                const QString read = QString::fromUtf8(m_process.readLine()).trimmed();
                if (read == line)
                    return true;
            }
            if (deadline.hasExpired() || !m_process.waitForReadyRead(int(deadline.remainingTime())))
                return false;
        }
    }
    // Whether the process ends by itself with status 0, not by a crash.
    bool endsWell()
    {
        return m_process.waitForFinished(waitMs) && m_process.exitStatus() == QProcess::NormalExit
            && m_process.exitCode() == 0;
    }
    bool isRunning() const { return m_process.state() == QProcess::Running; }
    void signal([[maybe_unused]] const QByteArray &name)
    {
#ifdef Q_OS_UNIX
        ::kill(pid_t(m_process.processId()), name == "SIGINT" ? SIGINT : SIGTERM);
#else
        m_process.terminate();
#endif
    }
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

private:
    QProcess m_process;
};

} // namespace

class TestProcess : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
#ifdef Q_OS_WIN
        // The save folder of a Windows program is the user's application
        // data, which no variable moves; the installed game is started
        // twice under Wine by tools/windows/e2e-wine.sh instead.
        QSKIP("a Windows program's save folder cannot be given to it per run");
#endif
    }

    // A second start on the same save folder shows the running game and
    // ends with status 0, touching no file.
    void aSecondStartBringsTheRunningGameToTheFront_data()
    {
        QTest::addColumn<bool>("savedPet");
        QTest::addColumn<QString>("shown");
        QTest::newRow("the birth certificate waits") << false << "Form3";
        QTest::newRow("the main window shows the pet") << true << "Form1";
    }
    void aSecondStartBringsTheRunningGameToTheFront()
    {
        QFETCH(bool, savedPet);
        QFETCH(QString, shown);
        Home home;
        if (savedPet)
            home.savePet();
        Run first(home, playedGame, "wegsehen");
        QVERIFY(first.reports("active Fremd"));
        const QStringList before = home.saveFolderState();

        Run second(home, game);
        QVERIFY(second.endsWell());
        QCOMPARE(home.saveFolderState(), before);
        QVERIFY(first.reports("active " + shown));
        QVERIFY(first.isRunning());
    }

    // The save folder alone decides: a second login, su, or a desktop that
    // sets the runtime folder otherwise or not at all meets the running
    // game, which would otherwise write its pet over the other's.
    void theSaveFolderDecidesWhateverTheSession_data()
    {
        QTest::addColumn<QString>("runtime");
        QTest::newRow("another runtime folder") << "other";
        QTest::newRow("no runtime folder") << "";
        QTest::newRow("a relative runtime folder") << "run";
    }
    void theSaveFolderDecidesWhateverTheSession()
    {
        QFETCH(QString, runtime);
        Home home;
        home.savePet();
        Run first(home, playedGame, "wegsehen");
        QVERIFY(first.reports("active Fremd"));
        const QStringList before = home.saveFolderState();

        if (runtime == "other") {
            runtime = home.dir.filePath("other");
            QVERIFY(QDir().mkpath(runtime));
            QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        Run second(home, game, {}, runtime);
        QVERIFY(second.endsWell());
        QCOMPARE(home.saveFolderState(), before);
        QVERIFY(first.reports("active Form1"));
        QVERIFY(first.isRunning());
    }

    // A killed game leaves its lock file behind; the next start takes it
    // over and is found by the start after it.
    void aKilledGameDoesNotBlockTheNextStart()
    {
        Home home;
        home.savePet();
        {
            Run killed(home, playedGame);
            QVERIFY(killed.reports("shown Form1"));
            killed.kill();
        }
        QVERIFY(home.lockLeft());

        Run next(home, playedGame, "wegsehen");
        QVERIFY(next.reports("shown Form1"));
        QVERIFY(next.reports("active Fremd"));
        Run third(home, game);
        QVERIFY(third.endsWell());
        QVERIFY(next.reports("active Form1"));
        QVERIFY(next.isRunning());
    }

    // Whichever way the game is left, the process ends by itself with
    // status 0, and only "Beenden" writes the pet.
    void theProcessEndsWhenTheGameIsLeft_data()
    {
        QTest::addColumn<bool>("savedPet");
        QTest::addColumn<QString>("waitFor");
        QTest::addColumn<QByteArray>("move");
        QTest::addColumn<bool>("saves");
        QTest::newRow("Beenden") << true << "shown Form1" << QByteArray("beenden") << true;
        QTest::newRow("Abbrechen on the birth certificate")
            << false << "shown Form3" << QByteArray("abbrechen") << false;
        QTest::newRow("the close control of the last window")
            << true << "shown Form1" << QByteArray("schliessen") << false;
        QTest::newRow("SIGTERM") << true << "shown Form1" << QByteArray("SIGTERM") << false;
        QTest::newRow("SIGINT") << true << "shown Form1" << QByteArray("SIGINT") << false;
    }
    void theProcessEndsWhenTheGameIsLeft()
    {
        QFETCH(bool, savedPet);
        QFETCH(QString, waitFor);
        QFETCH(QByteArray, move);
        QFETCH(bool, saves);
        Home home;
        if (savedPet)
            home.savePet();
        const QStringList before = home.saveFolderState(Home::Files::Pet);

        const bool bySignal = move.startsWith("SIG");
        Run run(home, playedGame, bySignal ? QByteArray() : move);
        QVERIFY(run.reports(waitFor));
        if (bySignal)
            run.signal(move);
        QVERIFY(run.endsWell());
        if (saves) {
            const QByteArray status = bytesOf(home.saveFolder() + "/stat.sav");
            QVERIFY2(status.endsWith("\r\n2\r\n50\r\n50\r\n"), status.constData());
        } else {
            QCOMPARE(home.saveFolderState(Home::Files::Pet), before);
        }
    }
};

QTEST_GUILESS_MAIN(TestProcess)
#include "tst_e2e_process.moc"
