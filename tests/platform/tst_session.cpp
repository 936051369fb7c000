// The program started where no graphical session can be reached: one line
// that says so, and a status that tells a script it failed.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Runs the game binary as a child process in an environment built from nothing, once per data row,
// and checks how it ends: a normal exit with status 1, a last line on stderr that names the
// reason, and an untouched home directory. The rows supply only the display variables and the
// expected reason; the test adds the rest of the environment itself.
class TestSession : public QObject {
    Q_OBJECT
private slots:
    void withoutADisplayTheGameSaysSoInOneLineAndFails_data()
    {
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no display at all")
            << QStringList() << "weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt";
        QTest::newRow("an X server that is not there")
            << QStringList { "DISPLAY=:zechbold-none" } << "nicht erreichbar";
        QTest::newRow("a Wayland compositor that is not there")
            << QStringList { "WAYLAND_DISPLAY=zechbold-none" } << "nicht erreichbar";
        QTest::newRow("neither, XWayland preferred") << QStringList { "DISPLAY=:zechbold-none",
            "WAYLAND_DISPLAY=zechbold-none" } << "nicht erreichbar";
    }
    void withoutADisplayTheGameSaysSoInOneLineAndFails()
    {
#ifdef Q_OS_WIN
        QSKIP("a Windows program always has the user's desktop");
#endif
        QFETCH(QStringList, environment);
        QFETCH(QString, reason);
        QTemporaryDir home;
        QProcess game;
        // setEnvironment replaces the inherited environment, so a DISPLAY or WAYLAND_DISPLAY of
        // the desktop running the test cannot reach the game. A relative WAYLAND_DISPLAY is looked
        // up under XDG_RUNTIME_DIR, here an empty directory.
        game.setEnvironment(environment
            + QStringList { "HOME=" + home.path(), "XDG_RUNTIME_DIR=" + home.path(),
                "PATH=/usr/bin:/bin", "LANG=C.UTF-8" }
            + sanitizerOptions());
        game.start(ZECHBOLD_BINARY, {});
        QVERIFY(game.waitForFinished(60000));
        // The exit code means something only after a normal exit; a crash has to be caught first.
        QCOMPARE(game.exitStatus(), QProcess::NormalExit);
        QCOMPARE(game.exitCode(), 1);
        const QStringList lines
            = QString::fromUtf8(game.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
        QVERIFY2(!lines.isEmpty(), "nothing said");
        // Earlier lines on stderr are tolerated; the last one must carry both the message and the
        // reason.
        const QString said = lines.last();
        QVERIFY2(said.contains("braucht eine grafische Desktop-Sitzung") && said.contains(reason),
            qPrintable(said));
        QVERIFY2(!said.contains("Reinstalling"), qPrintable(said));
        // Nothing was written: the game never got as far as its save folder.
        QVERIFY(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    }

private:
    // Passes on sanitizer settings, which the replaced environment would otherwise drop.
    static QStringList sanitizerOptions()
    {
        QStringList kept;
        for (const QString &variable : QProcess::systemEnvironment())
            if (variable.startsWith("ASAN_") || variable.startsWith("LSAN_")
                || variable.startsWith("UBSAN_"))
                kept << variable;
        return kept;
    }
};

QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
