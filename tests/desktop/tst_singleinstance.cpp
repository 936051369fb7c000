// The guard of the save folder: the first copy takes it, and a later one on
// the same folder has the first come to the front; whatever a copy that is
// gone left in the lock's place holds nothing; and the guard keeps nothing
// outside the save folder, where another user could block it.
#include "desktop/platform/singleinstance.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <future>

using namespace zb;
using Claim = desktop::SingleInstance::Claim;

namespace {

// Claims on a thread of its own, as a later start would from its own
// process, while this one's event loop answers.
Claim claimWhileAnswering(const QString &saveFolder)
{
    auto claimed = std::async(std::launch::async, [saveFolder] {
        desktop::SingleInstance later(saveFolder);
        return later.claim();
    });
    while (claimed.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents();
    return claimed.get();
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    void aLaterStartOnTheSameFolderBringsTheFirstToTheFront()
    {
        const QTemporaryDir saves;
        desktop::SingleInstance first(saves.path());
        QSignalSpy shown(&first, &desktop::SingleInstance::showRequested);
        QCOMPARE(first.claim(), Claim::Taken);
        QCOMPARE(claimWhileAnswering(saves.path()), Claim::RunningCopyShown);
        QCOMPARE(shown.size(), 1);

        // Another save folder is another game.
        const QTemporaryDir otherSaves;
        QCOMPARE(claimWhileAnswering(otherSaves.path()), Claim::Taken);
    }

    // A copy killed at any moment, or an old version's file, leaves
    // something in the lock's place: none of it names a living holder.
    void whateverAGoneCopyLeftIsTakenOver_data()
    {
        QTest::addColumn<QString>("left");
        QTest::newRow("an empty file") << "empty";
        QTest::newRow("garbage") << "garbage";
        QTest::newRow("the channel of a gone copy") << "channel";
        QTest::newRow("an empty folder") << "folder";
#ifndef Q_OS_WIN
        QTest::newRow("a link to nowhere") << "link";
#endif
    }
    void whateverAGoneCopyLeftIsTakenOver()
    {
        QFETCH(QString, left);
        const QTemporaryDir saves;
        desktop::SingleInstance instance(saves.path());
        const QString lock = instance.lockPath();
        QFile file(lock);
        if (left == "folder") {
            QVERIFY(QDir().mkdir(lock));
        } else if (left == "link") {
            QVERIFY(QFile::link(saves.filePath("gone/elsewhere"), lock));
        } else {
            QVERIFY(file.open(QIODevice::WriteOnly));
            if (left == "garbage")
                file.write("\x01\x02 not a lock at all \xff");
            else if (left == "channel")
                file.write("zechbold-0123456789abcdef0123456789abcdef\n");
            file.close();
        }
        QCOMPARE(instance.claim(), Claim::Taken);
        QVERIFY(QFileInfo(lock).isFile());
        QCOMPARE(claimWhileAnswering(saves.path()), Claim::RunningCopyShown);
    }

    // Without a save folder of the user's own there is nowhere safe for the
    // guard, and the game plays without it.
    void withoutASaveFolderTheGamePlaysUnguarded()
    {
        desktop::SingleInstance instance(QString {});
        QCOMPARE(instance.claim(), Claim::Unguarded);
    }

    // The runtime folder and the temporary folder are shared with the
    // session or with every user: the guard keeps nothing there.
    void nothingOfTheGuardLiesOutsideTheSaveFolder()
    {
        const QTemporaryDir saves;
        const QTemporaryDir runtime;
        const QTemporaryDir temporary;
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        qputenv("TMPDIR", QFile::encodeName(temporary.path()));
        qputenv("TMP", QFile::encodeName(temporary.path()));
        qputenv("TEMP", QFile::encodeName(temporary.path()));
        {
            desktop::SingleInstance instance(saves.path());
            QCOMPARE(instance.claim(), Claim::Taken);
            QCOMPARE(claimWhileAnswering(saves.path()), Claim::RunningCopyShown);
            const auto entries = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden;
            QCOMPARE(QDir(runtime.path()).entryList(entries), QStringList());
            QCOMPARE(QDir(temporary.path()).entryList(entries), QStringList());
            QCOMPARE(QDir(saves.path()).entryList(entries),
                QStringList { desktop::SingleInstance::lockFileName });
        }
        for (const char *name : { "XDG_RUNTIME_DIR", "TMPDIR", "TMP", "TEMP" })
            qunsetenv(name);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
