// The windows' frames as the game asks for them of any window manager: a
// close control only, dialogs that belong to the main window while it
// shows, opening over its middle, and requests to maximise or minimise
// that a frame may offer anyway taken back.
#include "desktop/app/shell.h"
#include "desktop/app/titlebar.h"
#include "desktop/platform/compositorframes.h"
#include "desktop/platform/platform.h"
#include "runninggame.h"

#include <QApplication>
#include <QScreen>
#include <QSizeGrip>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <cmath>

using namespace zb;

namespace {

// Presses the entry in the main window's menu that opens the wanted window and hands back that
// window's frame. Any name but "Form2" presses "Neu", so only "Form2" and "Form4" make sense here;
// for "Form1" the tests take running.frame() instead. The frame is dereferenced unchecked, so the
// click must really have opened the window.
desktop::WindowFrame &open(testing::RunningGame &running, const char *windowName)
{
    ui::Form1 &form = running.form();
    if (QString(windowName) == "Form2")
        form.info.click();
    else
        form.Neu.click();
    // Lets the events the click has posted run before the frame is looked up and used.
    QCoreApplication::processEvents();
    return *running.shell.frameOf(windowName);
}

} // namespace

// Each test builds a RunningGame or Shell of its own, so no window is carried from one data row to
// the next. The tests depend on the filter that main() sets up below.
class TestWindowFrame : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs the function of the same name without "_data" once for each row added here.
    void everyWindowAsksForACloseControlAndNothingElse_data()
    {
        QTest::addColumn<QString>("windowName");
        QTest::addColumn<int>("type");
        QTest::newRow("the main window") << "Form1" << int(Qt::Window);
        QTest::newRow("Info") << "Form2" << int(Qt::Dialog);
        QTest::newRow("the restart question") << "Form4" << int(Qt::Dialog);
    }
    void everyWindowAsksForACloseControlAndNothingElse()
    {
        QFETCH(QString, windowName);
        QFETCH(int, type);
        testing::RunningGame running;
        desktop::WindowFrame &frame
            = windowName == "Form1" ? running.frame() : open(running, qPrintable(windowName));
        const Qt::WindowFlags flags = frame.windowFlags();
        // The masked value is compared whole, because Qt::Dialog contains the bit of Qt::Window: a
        // plain test for Qt::Window would accept a dialog too.
        QCOMPARE(int(flags & Qt::WindowType_Mask), type);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    }

    void whereTheCompositorDrawsNoTitleBarTheWindowDrawsOneWithTheCloseControlOnly_data()
    {
        QTest::addColumn<QString>("windowName");
        QTest::addColumn<bool>("resizable");
        QTest::newRow("the main window") << "Form1" << false;
        QTest::newRow("Info") << "Form2" << true;
        QTest::newRow("the restart question") << "Form4" << false;
    }
    void whereTheCompositorDrawsNoTitleBarTheWindowDrawsOneWithTheCloseControlOnly()
    {
        QFETCH(QString, windowName);
        QFETCH(bool, resizable);
        // Has to be set before the game is built, since the main window's frame is made along with
        // it.
        desktop::assumeCompositorDrawsTitleBars(false);
        testing::RunningGame running;
        desktop::WindowFrame &frame
            = windowName == "Form1" ? running.frame() : open(running, qPrintable(windowName));
        // Put back before the first check: a QVERIFY that fails returns at once and would leave
        // the setting changed for the tests that follow. The frame made above keeps its own title
        // bar all the same.
        desktop::assumeCompositorDrawsTitleBars(true);
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        // Qt's own title bar would offer minimise and maximise.
        QVERIFY(frame.windowFlags() & Qt::FramelessWindowHint);
        auto *bar = frame.findChild<desktop::TitleBar *>();
        QVERIFY(bar);
        // The bar starts in the frame's top left corner, spans its full width and is as high as
        // its size hint asks.
        QCOMPARE(bar->geometry(), QRect(0, 0, frame.width(), bar->sizeHint().height()));
        QVERIFY(bar->height() > 0);
        // The contents keep their size below it.
        const QRect contents(frame.canvas().mapTo(&frame, QPoint(0, 0)), frame.canvas().size());
        QVERIFY(contents.top() >= bar->height());
        QCOMPARE(frame.contentsRect().bottom(), contents.bottom());
        QVERIFY(frame.contentsRect().contains(contents));
        // The bar's room is taken from the frame through its contents margins. In a frame of 300
        // by 200 with a top margin of 30 and no others, contentsRect() would be 300 by 170,
        // starting at y = 30.
        QCOMPARE(frame.rect() - frame.contentsMargins(), frame.contentsRect());
        // A window of fixed size has the same minimum and maximum; one that can be resized must
        // leave a span between them.
        QCOMPARE(frame.minimumSize() == frame.maximumSize(), !resizable);
        // A frameless window has no border to drag, so the resizable one gets a grip and the
        // others must not show one.
        QCOMPARE(frame.findChild<QSizeGrip *>() != nullptr, resizable);

        int closes = 0;
        // Counting takes the place of what the control would do otherwise, so the window stays
        // open for the clicks that follow.
        frame.onCloseControl = [&closes] { ++closes; };
        const QRect close = bar->closeControl();
        QVERIFY(bar->rect().contains(close));
        // A third of the way along the bar lies outside the close control, so this click must not
        // count.
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 3, bar->height() / 2));
        QCOMPARE(closes, 0);
        QTest::mouseClick(bar, Qt::LeftButton, {}, close.center());
        QCOMPARE(closes, 1);
        // A press that leaves the control before it is let go closes nothing.
        QTest::mousePress(bar, Qt::LeftButton, {}, close.center());
        // The count stays at the one from the full click before: press and release must both fall
        // on the control.
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(bar->width() / 3, bar->height() / 2));
        QCOMPARE(closes, 1);
    }

    void theGamesTitleBarEndsOnAWholePixelOfTheScreen_data()
    {
        QTest::addColumn<qreal>("ratio");
        for (const qreal ratio : { 1.0, 1.2, 1.25, 1.5, 1.75, 2.0 })
            QTest::addRow("scale %g", ratio) << ratio;
    }
    void theGamesTitleBarEndsOnAWholePixelOfTheScreen()
    {
        // Else the text below it would be drawn between pixels, blurred.
        QFETCH(qreal, ratio);
        // The window is declared first, so that the bar, its child on the stack, is destroyed
        // before it and is not deleted a second time by its parent.
        QWidget window;
        desktop::TitleBar bar(&window);
        // The height may grow beyond the size hint until it fits the scale. At 1.25 a height of 30
        // would give 37.5 pixels, while 32 gives 40; at 1.2 it takes a multiple of 5, such as 35
        // for 42 pixels.
        const int height = bar.heightOn(ratio);
        QVERIFY(height >= bar.sizeHint().height());
        // QCOMPARE allows floating point numbers a tiny relative difference, which a ratio like
        // 1.2 needs because it has no exact binary form.
        QCOMPARE(std::round(height * ratio), height * ratio);
    }

    void aDialogOfTheShownMainWindowBelongsToItAndOpensOverItsMiddle_data()
    {
        QTest::addColumn<QString>("windowName");
        QTest::newRow("Info") << "Form2";
        QTest::newRow("the restart question") << "Form4";
    }
    void aDialogOfTheShownMainWindowBelongsToItAndOpensOverItsMiddle()
    {
        QFETCH(QString, windowName);
        testing::RunningGame running;
        desktop::WindowFrame &main = running.frame();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // Moved before the dialog opens, so that the dialog has to follow the main window's
        // present place.
        main.move(40, 30);
        desktop::WindowFrame &dialog = open(running, qPrintable(windowName));
        // Needed before windowHandle() is used below, which is null until the native window
        // exists.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
#ifdef Q_OS_WIN
        // Windows would keep an owned window above its owner.
        QCOMPARE(dialog.windowHandle()->transientParent(), nullptr);
#else
        QCOMPARE(dialog.windowHandle()->transientParent(), main.windowHandle());
#endif
        // Placed by its client area, which the frame's own margins move.
        const QPoint offset = dialog.frameGeometry().center() - main.frameGeometry().center();
        // The sum of both distances counts: an offset of 2 and -4 makes 6 and passes, 4 and 4
        // makes 8 and fails.
        QVERIFY2(offset.manhattanLength() <= 6,
            qPrintable(QString("%1, %2").arg(offset.x()).arg(offset.y())));
    }

    void theBirthCertificateAloneBelongsToNoWindowAndOpensInTheMiddleOfTheScreen()
    {
        // An empty save folder holds no pet, so the game opens with the birth certificate and the
        // main window stays out of sight.
        QTemporaryDir noPet;
        desktop::Shell shell;
        // Declared after the shell whose windows it uses, and so destroyed before it.
        life::Game game(shell.windows(), life::SaveFiles(noPet.path()));
        game.start();
        desktop::WindowFrame *birth = shell.frameOf("Form3");
        QVERIFY(birth);
        QVERIFY(QTest::qWaitForWindowExposed(birth));
        QVERIFY(!birth->windowHandle()->transientParent());
        const QPoint offset = birth->frameGeometry().center()
            - QGuiApplication::primaryScreen()->availableGeometry().center();
        QVERIFY2(offset.manhattanLength() <= 6,
            qPrintable(QString("%1, %2").arg(offset.x()).arg(offset.y())));
    }

    void theMainWindowAloneGetsTheProgramsIconOnceItHasPainted()
    {
        testing::RunningGame running;
        desktop::WindowFrame &main = running.frame();
        // The icon is rendered after the window's contents have shown.
        QVERIFY(!main.testAttribute(Qt::WA_SetWindowIcon));
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // The attribute is set only by an icon given to this very widget. windowIcon() alone would
        // prove less, as it falls back to the application's icon.
        QTRY_VERIFY(main.testAttribute(Qt::WA_SetWindowIcon));
        const QList<QSize> sizes = main.windowIcon().availableSizes();
        QCOMPARE(sizes, (QList<QSize> { { 16, 16 }, { 32, 32 }, { 48, 48 } }));
        desktop::WindowFrame &info = open(running, "Form2");
        QVERIFY(QTest::qWaitForWindowExposed(&info));
        // That something does not happen can only be checked after giving it time: the main
        // window's icon also comes late.
        QTest::qWait(50);
        QVERIFY(!info.testAttribute(Qt::WA_SetWindowIcon));
    }

    void aRequestToFillTheScreenIsTakenBackFromEveryWindow_data()
    {
        QTest::addColumn<QString>("windowName");
        QTest::addColumn<int>("state");
        QTest::newRow("the main window maximised") << "Form1" << int(Qt::WindowMaximized);
        QTest::newRow("the main window in full screen") << "Form1" << int(Qt::WindowFullScreen);
        QTest::newRow("Info, which can be resized, maximised")
            << "Form2" << int(Qt::WindowMaximized);
        QTest::newRow("the restart question maximised") << "Form4" << int(Qt::WindowMaximized);
    }
    // Asks through the native window, as a window manager would, and not through the widget's own
    // showMaximized() or showFullScreen().
    void aRequestToFillTheScreenIsTakenBackFromEveryWindow()
    {
        QFETCH(QString, windowName);
        QFETCH(int, state);
        testing::RunningGame running;
        desktop::WindowFrame &frame
            = windowName == "Form1" ? running.frame() : open(running, qPrintable(windowName));
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        // Taking the state back is not enough; the window must also return to the size it had
        // before.
        const QSize before = frame.size();
        frame.windowHandle()->setWindowStates(Qt::WindowStates(state));
        // The answer comes through the event loop, so the state is polled until it is normal
        // again.
        QTRY_COMPARE(frame.windowHandle()->windowStates(), Qt::WindowNoState);
        QCOMPARE(frame.size(), before);
    }

    void aDialogMinimisedOnItsOwnComesBackAndOneMinimisedWithTheMainWindowStays()
    {
        testing::RunningGame running;
        desktop::WindowFrame &info = open(running, "Form2");
        QVERIFY(QTest::qWaitForWindowExposed(&info));
        // Nothing in the task bar would bring it back.
        info.windowHandle()->setWindowStates(Qt::WindowMinimized);
        QTRY_COMPARE(info.windowHandle()->windowStates(), Qt::WindowNoState);
#ifndef Q_OS_WIN
        // The main window's entry in the task bar brings back both: the
        // dialog belongs to it (not so on Windows, where it comes back).
        desktop::WindowFrame &main = running.frame();
        // The main window goes first, so that it is already minimised when the dialog's own
        // request arrives; that is what sets this case apart from the one above.
        main.windowHandle()->setWindowStates(Qt::WindowMinimized);
        info.windowHandle()->setWindowStates(Qt::WindowMinimized);
        // Without the wait the comparison below would pass even if the dialog were about to come
        // back.
        QTest::qWait(50);
        QCOMPARE(info.windowHandle()->windowStates(), Qt::WindowMinimized);
        QCOMPARE(main.windowHandle()->windowStates(), Qt::WindowMinimized);
#endif
    }
};

// Written out in place of QTEST_MAIN, because keepFixedWindowsFixed() needs the application object
// and has to be called before a test creates its first window. qExec() returns 0 when all tests
// pass, which becomes the exit status.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    desktop::keepFixedWindowsFixed(app);
    TestWindowFrame test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowframe.moc"
