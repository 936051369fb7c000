// The three dialogs as the player sees them: each drawn by the real
// desktop layer at the device pixel ratios desktops offer and compared
// with a checked-in reference picture, so that a wrong place, text, font,
// colour or stacking order of any element shows, whatever the element
// tables say.
//
// The references lie in tests/desktop/reference, one PNG for each dialog
// and ratio. After a change that is meant to alter a dialog's look, write
// them anew and look at them before committing:
//   ZECHBOLD_WRITE_REFERENCES=1 ctest --test-dir build-test -R tst_dialogwindows
#include "desktop/app/windowframe.h"
#include "desktop/canvas/gamestyle.h"
#include "desktop/canvas/geometry.h"
#include "pixels.h"
#include "runninggame.h"

#include <QDir>
#include <QFontInfo>
#include <QStyleHints>
#include <QTest>

using namespace zb;
using zb::testing::howTheyDiffer;
using zb::testing::RunningGame;

namespace {

// Every run is born at the same moment: the certificate shows it.
const QDateTime momentOfBirth(QDate(2024, 5, 17), QTime(13, 14, 15));

// Opens the dialog and returns its frame: the birth certificate is open
// when the game starts without a pet, the other two are chosen from the
// main window's menu.
desktop::WindowFrame &open(RunningGame &running, const QString &window)
{
    if (window == "Form2")
        running.form().info.onClick();
    else if (window == "Form4")
        running.form().Neu.onClick();
    QCoreApplication::processEvents();
    return running.frame(window);
}

// The window's client area, its widgets too (and a menu bar, if it had
// one), drawn whole at a device pixel ratio on a backdrop that nothing of
// the window may leave showing.
QImage shot(QWidget &window, qreal ratio)
{
    QImage image(window.size() * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::magenta);
    window.render(&image);
    return image;
}

QString referencePath(const QString &window, qreal ratio)
{
    return QDir(QStringLiteral(ZECHBOLD_REFERENCE_DIR))
        .filePath(QStringLiteral("%1@%2.png").arg(window.toLower()).arg(ratio));
}

} // namespace

class TestDialogWindows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        desktop::installFontSubstitutions();
        desktop::installGameStyle();
        // A steady text cursor: a blinking one would be caught in either
        // phase.
        QGuiApplication::styleHints()->setCursorFlashTime(0);
#ifndef Q_OS_WIN
        // The references are drawn in the fonts the game's packages bring;
        // another family would move every letter.
        const QString family = QFontInfo(desktop::toQFont(ui::FontSpec {})).family();
        QVERIFY2(family == QStringLiteral("Liberation Sans"),
            qPrintable("the dialogs' texts fall to " + family
                + ", not Liberation Sans: install fonts-liberation"));
#endif
    }

    void eachDialogLooksAsItsReference_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<qreal>("ratio");
        for (const char *window : { "Form2", "Form3", "Form4" })
            for (qreal ratio : { 1.0, 1.5, 2.0 })
                QTest::addRow("%s@%g", window, ratio) << QString(window) << ratio;
    }
    void eachDialogLooksAsItsReference()
    {
        QFETCH(QString, window);
        QFETCH(qreal, ratio);
#ifdef Q_OS_WIN
        QSKIP("the references are drawn by FreeType from Linux's fonts; Windows draws its "
              "letters otherwise");
#endif
        RunningGame running(window == "Form3" ? RunningGame::Pet::None : RunningGame::Pet::Saved,
            [] { return momentOfBirth; });
        desktop::WindowFrame &frame = open(running, window);
        // With the keyboard's focus where the dialog puts it, as it opens.
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        const QImage shown = shot(frame, ratio);

        const QString reference = referencePath(window, ratio);
        if (qEnvironmentVariableIntValue("ZECHBOLD_WRITE_REFERENCES") == 1) {
            QVERIFY2(shown.save(reference), qPrintable("cannot write " + reference));
            QSKIP(qPrintable("wrote " + reference));
        }
        const QImage expected(reference);
        QVERIFY2(!expected.isNull(),
            qPrintable(reference + " is missing; ZECHBOLD_WRITE_REFERENCES=1 writes it"));
        const QString differ = howTheyDiffer(shown, expected);
        QVERIFY2(differ.isEmpty(), qPrintable(reference + ": " + differ));
    }

    // What the picture of the client area leaves out: the title the frame
    // carries, and that a dialog is one to the window manager, of its own
    // size unless it may be resized.
    void eachDialogHasItsTitleAndFrame_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("resizable");
        QTest::newRow("Info") << "Form2"
                              << "Info" << true;
        QTest::newRow("birth certificate") << "Form3"
                                           << "Geburtsurkunde" << false;
        QTest::newRow("restart question") << "Form4"
                                          << "Neu starten ?" << false;
    }
    void eachDialogHasItsTitleAndFrame()
    {
        QFETCH(QString, window);
        QFETCH(QString, title);
        QFETCH(bool, resizable);
        RunningGame running(window == "Form3" ? RunningGame::Pet::None : RunningGame::Pet::Saved,
            [] { return momentOfBirth; });
        desktop::WindowFrame &frame = open(running, window);
        QCOMPARE(frame.windowTitle(), title);
        QCOMPARE(int(frame.windowFlags() & Qt::WindowType_Mask), int(Qt::Dialog));
        QCOMPARE(frame.minimumSize() != frame.maximumSize(), resizable);
    }
};

QTEST_MAIN(TestDialogWindows)
#include "tst_dialogwindows.moc"
