// The main window on screen (offscreen platform): its size, what it shows,
// the hover help through real mouse events, and that it repaints only
// what changed.
#include "formcanvas.h"
#include "geometry.h"
#include "life/game.h"
#include "savedpet.h"
#include "shell.h"

#include <QMenuBar>
#include <QProgressBar>
#include <QTest>

using namespace zb;

namespace {

QPoint pixelCentre(const ui::Element &element)
{
    return desktop::toPixels(ui::absoluteBox(element)).center();
}

// The game on screen, continuing a saved pet.
struct RunningGame {
    RunningGame() { game.start(); }
    ui::Form1 &form() { return *game.mainWindow(); }
    desktop::WindowFrame &frame() { return *shell.frameOf("Form1"); }

    desktop::Shell shell;
    testing::SavedPet pet;
    life::Game game { shell.windows(), life::SaveFiles(pet.path()) };
};

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { desktop::installFontSubstitutions(); }

    void theWindowHasItsExactClientSizeAndLooksAsDesigned()
    {
        RunningGame running;
        desktop::WindowFrame *frame = &running.frame();
        QVERIFY(frame->isVisible());
        QCOMPARE(frame->windowTitle(), QString("Zechbold V1.01"));
        QCOMPARE(frame->canvas().size(), QSize(505, 476));
        QVERIFY(frame->findChild<QMenuBar *>());
        QCOMPARE(frame->findChildren<QProgressBar *>().size(), 3);

        const QImage shot = frame->canvas().grab().toImage();
        const ui::Form1 &form = running.form();
        // The caption tiles are filled with their status colours.
        const QPoint alcoholTile = pixelCentre(form.lblPromille) + QPoint(40, 0);
        QCOMPARE(QColor(shot.pixel(alcoholTile)), QColor(0xFF, 0xFF, 0x00));
        const QPoint nicotineTile = pixelCentre(form.lblNikotin) + QPoint(40, 0);
        QCOMPARE(QColor(shot.pixel(nicotineTile)), QColor(0x00, 0xC0, 0x00));
    }

    void hoveringAnIconWritesTheHelpLineAndTheBackgroundClearsIt()
    {
        RunningGame running;
        ui::Form1 &form = running.form();
        desktop::FormCanvas &canvas = running.frame().canvas();

        QTest::mouseMove(&canvas, pixelCentre(form.imgFlasche));
        QCOMPARE(
            form.lblHilfe.text(), QString("Tappich trinkt einen Schluck von seinem Hopfensaft"));
        // Over a gauge the help stays: the gauge is a widget of its own.
        QTest::mouseMove(&canvas, pixelCentre(form.PBarNikotin));
        QCOMPARE(
            form.lblHilfe.text(), QString("Tappich trinkt einen Schluck von seinem Hopfensaft"));
        form.lblName.setText(QString());
        QTest::mouseMove(&canvas, pixelCentre(form.imgFlasche));
        QCOMPARE(form.lblHilfe.text(), QString(" trinkt einen Schluck von seinem Hopfensaft"));
        QTest::mouseMove(&canvas, QPoint(300, 280));
        QCOMPARE(form.lblHilfe.text(), QString());
    }

    // A text or a picture changed and changed back within one event ends as
    // it began and must not cost a paint; a changed clock text repaints.
    void nothingIsRepaintedWhenNothingVisibleChanged()
    {
        RunningGame running;
        ui::Form1 &form = running.form();
        desktop::FormCanvas &canvas = running.frame().canvas();
        QVERIFY(QTest::qWaitForWindowExposed(&running.frame()));
        QTest::qWait(100); // the first paints of a new window settle
        const int before = canvas.paintCount();
        form.lblHilfe.setText("für einen Augenblick");
        form.lblHilfe.setText(QString());
        form.imgRauch1.hide();
        form.imgRauch1.show();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(canvas.paintCount(), before);
        form.lblSekunde.setText("5");
        QTRY_VERIFY(canvas.paintCount() > before);
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
