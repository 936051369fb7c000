// The lifecycle through the real desktop layer: frames, buttons, the name
// box and the menu, found by their names and used with mouse and keyboard.
#include "desktop/app/shell.h"
#include "desktop/canvas/formcanvas.h"
#include "desktop/canvas/geometry.h"
#include "filebytes.h"
#include "life/game.h"
#include "ui/form2.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace zb;
using zb::testing::bytesOf;

namespace {

// The desktop as the player gets it, except that message boxes are
// recorded instead of waiting for a click.
class RecordingShell : public desktop::Shell {
public:
    // Returns at once, so a test runs on where a modal box would hold it up, and can later ask
    // what was said and in which order.
    void showMessage(const ui::Message &message) override { messages.push_back(message); }
    std::vector<ui::Message> messages;
};

// One run of the program on a save directory.
struct Program {
    // The game starts inside the constructor, so the first window is open when a Program is ready:
    // Form3 in a folder without a pet, Form1 when one is saved.
    explicit Program(const QString &directory)
        : game(shell.windows(), life::SaveFiles(directory))
    {
        game.start();
    }
    // Null when the window is not open, which the tests use to check that one was closed.
    desktop::WindowFrame *frame(const QString &window) const { return shell.frameOf(window); }
    // Null both when the window is not open and when it has no child of that type and name.
    template <class W> W *widget(const QString &window, const QString &name) const
    {
        desktop::WindowFrame *shown = frame(window);
        return shown ? shown->findChild<W *>(name) : nullptr;
    }
    // Triggers the action directly, without opening the menu, so it also works while a dialog is
    // open. Form1's frame must exist. A failed check leaves only this helper; the calling test
    // runs on, already marked as failed.
    void choose(const QString &entry) const
    {
        QAction *action = frame("Form1")->findChild<QAction *>(entry);
        QVERIFY(action);
        action->trigger();
    }
    // Names of buttons are unique only within a window: "Command1" cancels on Form3, confirms on
    // Form4 and closes Form2. That is why the window is named as well.
    void click(const QString &window, const QString &button) const
    {
        auto *push = widget<QPushButton>(window, button);
        QVERIFY(push);
        QTest::mouseClick(push, Qt::LeftButton);
        // Closed frames are deleted once the click has returned.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The canvas draws the images, so there is no child widget to find. The model's box is turned
    // into canvas pixels and its centre is clicked.
    void doubleClickOnPlaceOf(const QString &window, const ui::Element &element) const
    {
        QTest::mouseDClick(&frame(window)->canvas(), Qt::LeftButton, {},
            desktop::toPixels(ui::absoluteBox(element)).center());
    }

    // Must stay above the game: members are built in this order and the game's initialiser uses
    // the shell's windows. They are destroyed in reverse, the game first.
    RecordingShell shell;
    life::Game game;
};

} // namespace

class TestEndToEnd : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the tests, so that the windows are built with the substitutions in place.
    void initTestCase() { desktop::installFontSubstitutions(); }

    void aPetIsBornSavedAndContinuedByTheNextRun()
    {
        QTemporaryDir dir;
        {
            // The block ends this run, with its game and shell, before the next one starts on the
            // same folder.
            Program first(dir.path());
            QVERIFY(first.frame("Form3"));
            QVERIFY(first.frame("Form3")->isVisible());
            // The main window already has a frame while the birth certificate is open, but a
            // hidden one.
            QVERIFY(!first.frame("Form1")->isVisible());
            QCOMPARE(first.frame("Form3")->windowTitle(), QString("Geburtsurkunde"));
            QCOMPARE(first.frame("Form3")->canvas().size(), QSize(271, 289));

            auto *name = first.widget<QLineEdit>("Form3", "txtName");
            QVERIFY(name);
            QCOMPARE(name->text(), QString("< Name >"));
            QCOMPARE(first.frame("Form3")->focusWidget(), name);
            QVERIFY(QTest::qWaitForWindowActive(first.frame("Form3")));
            // Enter and Escape in the name box click nothing.
            QTest::keyClick(name, Qt::Key_Return);
            QTest::keyClick(name, Qt::Key_Escape);
            QVERIFY(first.frame("Form3"));
            QVERIFY(!QFile::exists(dir.filePath("drobelk.sav")));

            // Selected text is replaced by typing; otherwise the keys would be added to the "<
            // Name >" that is already there.
            name->selectAll();
            QTest::keyClicks(name, "<b>Rex</b>");
            first.click("Form3", "cmdEintragen");
            QCOMPARE(first.frame("Form3"), nullptr);
            QVERIFY(first.frame("Form1")->isVisible());
            // The name is stored in quotes with a CRLF after it, its markup unchanged.
            QCOMPARE(bytesOf(dir.filePath("drobelk.sav")), QByteArray("\"<b>Rex</b>\"\r\n"));
            // Registering the birth stores no status; that comes with "speichern" below.
            QCOMPARE(bytesOf(dir.filePath("stat.sav")), QByteArray());

            ui::Form1 &form = *first.game.mainWindow();
            // Two values are changed in the model directly, so that the saved file differs from a
            // newborn's in known places.
            form.lblMinute.setText("7");
            form.PBarHunger.setValue(61.5f);
            first.choose("speichern");
            QVERIFY(first.shell.messages.empty());
        }
        // Three quoted texts are followed by three bare numbers, one to a line. The 7 set above is
        // the second text and 61.5 the last number; the other four lines were not touched by the
        // test.
        QCOMPARE(bytesOf(dir.filePath("stat.sav")),
            QByteArray("\"00\"\r\n\"7\"\r\n\"00\"\r\n2\r\n50\r\n61.5\r\n"));

        Program next(dir.path());
        QCOMPARE(next.frame("Form3"), nullptr);
        QVERIFY(next.frame("Form1")->isVisible());
        const ui::Form1 &form = *next.game.mainWindow();
        // The markup comes back as the plain characters that were typed.
        QCOMPARE(form.lblName.text(), QString("<b>Rex</b>"));
        QCOMPARE(form.lblMinute.text(), QString("7"));
        QCOMPARE(form.PBarHunger.value(), 61.5f);
    }

    void theRestartConfirmationLeadsToANewBirth()
    {
        QTemporaryDir dir;
        Program program(dir.path());
        program.widget<QLineEdit>("Form3", "txtName")->setText("Rex");
        // setText() leaves the cursor at the end, so the key is added behind "Rex" and the file
        // must hold "Rex!".
        QTest::keyClicks(program.widget<QLineEdit>("Form3", "txtName"), "!");
        program.click("Form3", "cmdEintragen");
        QCOMPARE(bytesOf(dir.filePath("drobelk.sav")), QByteArray("\"Rex!\"\r\n"));

        program.choose("Neu");
        desktop::WindowFrame *confirmation = program.frame("Form4");
        QVERIFY(confirmation && confirmation->isVisible());
        QCOMPARE(confirmation->windowTitle(), QString("Neu starten ?"));
        QCOMPARE(confirmation->windowType(), Qt::Dialog);
        QCOMPARE(confirmation->focusWidget(), program.widget<QPushButton>("Form4", "Command1"));
        // Asking again while the question is open must give the same frame and not a second one.
        program.choose("Neu");
        QCOMPARE(program.frame("Form4"), confirmation);

        program.click("Form4", "Command1");
        QCOMPARE(program.frame("Form4"), nullptr);
        // Confirming closes the question, hides the main window, brings up the birth certificate
        // and deletes both files of the old pet, before a new name is entered.
        QVERIFY(program.frame("Form3")->isVisible());
        QVERIFY(!program.frame("Form1")->isVisible());
        QVERIFY(!QFile::exists(dir.filePath("drobelk.sav")));
        QVERIFY(!QFile::exists(dir.filePath("stat.sav")));

        // Cancelling this birth ends the game, and the deleted pet does not return.
        program.click("Form3", "Command1");
        QVERIFY(program.shell.windows().hasEnded());
        QVERIFY(!QFile::exists(dir.filePath("drobelk.sav")));
    }

    void theInfoDialogsHiddenCornerThroughTheMouse()
    {
        QTemporaryDir dir;
        Program program(dir.path());
        // Registers the pet under the name already in the box, just to reach the main window.
        program.click("Form3", "cmdEintragen");
        program.choose("info");
        desktop::WindowFrame *info = program.frame("Form2");
        QVERIFY(info && info->isVisible());
        QCOMPARE(info->windowTitle(), QString("Info"));
        QCOMPARE(info->windowType(), Qt::Dialog);
        QCOMPARE(info->canvas().size(), QSize(312, 226));
        // The panel has the focus, through the canvas that draws it.
        QCOMPARE(info->focusWidget(), &info->canvas());

        // Belongs to the open window, so it must not be used after the click that closes Form2
        // below.
        auto *dialog = program.shell.windows().get<ui::Form2>();
        // The order matters: a double click on Image2 says nothing until Image1 has had one. The
        // same click then brings exactly one message and hides Image2.
        program.doubleClickOnPlaceOf("Form2", dialog->Image2);
        QVERIFY(program.shell.messages.empty());
        program.doubleClickOnPlaceOf("Form2", dialog->Image1);
        program.doubleClickOnPlaceOf("Form2", dialog->Image2);
        QCOMPARE(int(program.shell.messages.size()), 1);
        QCOMPARE(program.shell.messages.front().text, ui::Form2::hiddenMessage);
        QVERIFY(!dialog->Image2.isVisible());

        program.click("Form2", "Command1");
        QCOMPARE(program.frame("Form2"), nullptr);
        // The window has to be gone from the model too, not just its frame from the desktop.
        QCOMPARE(program.shell.windows().find("Form2"), nullptr);
    }

    // The title bar's close control reaches the game as a close event on
    // the real window, and the game decides what closing that window means.
    void theCloseControlOfEachWindowGoesThroughTheGame_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("opened");
        // Lists the windows left in the model in their order there. An empty "opened" means that
        // the test stays on the birth certificate.
        QTest::addColumn<QStringList>("openAfter");
        QTest::addColumn<bool>("ended");
        QTest::newRow("the birth certificate cancels the birth") << "Form3"
                                                                 << "" << QStringList() << true;
        QTest::newRow("the restart confirmation, as Abbrechen")
            << "Form4"
            << "Neu" << QStringList { "Form1" } << false;
        QTest::newRow("the Info dialog") << "Form2"
                                         << "info" << QStringList { "Form1" } << false;
        // Closing the main window does not end the game while another window is open: Info stays
        // behind alone.
        QTest::newRow("the main window, with the Info dialog open")
            << "Form1"
            << "info" << QStringList { "Form2" } << false;
    }
    void theCloseControlOfEachWindowGoesThroughTheGame()
    {
        QFETCH(QString, window);
        QFETCH(QString, opened);
        QFETCH(QStringList, openAfter);
        QFETCH(bool, ended);
        QTemporaryDir dir;
        Program program(dir.path());
        if (!opened.isEmpty()) {
            // Form1's menu is used only after the birth has been registered.
            program.click("Form3", "cmdEintragen");
            program.choose(opened);
        }
        desktop::WindowFrame *frame = program.frame(window);
        QVERIFY(frame && frame->isVisible());

        QCloseEvent close;
        QApplication::sendEvent(frame, &close);
        // Qt leaves deferred deletions waiting here unless they are asked for by type, as no event
        // loop runs in between.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QStringList open;
        for (const auto &left : program.shell.windows().windows())
            open << left->name();
        QCOMPARE(open, openAfter);
        QCOMPARE(program.frame(window), nullptr);
        QCOMPARE(program.shell.windows().hasEnded(), ended);
    }

    void messageBoxesShowTheirTextAsPlainText()
    {
        // The box is built but not shown, so it can be examined without blocking the test.
        const auto box = desktop::Shell::messageBox(
            { "Zechbold", "<img src=x> <b>nicht fett</b>", ui::Message::Icon::Warning });
        // By default QMessageBox guesses the format and would render these tags; plain text shows
        // them as written, as a pet's name may contain them.
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QCOMPARE(box->text(), QString("<img src=x> <b>nicht fett</b>"));
        QCOMPARE(box->windowTitle(), QString("Zechbold"));
        QCOMPARE(box->icon(), QMessageBox::Warning);
        const auto plain = desktop::Shell::messageBox({ "Zechbold", "x", ui::Message::Icon::None });
        QCOMPARE(plain->icon(), QMessageBox::NoIcon);
    }
};

QTEST_MAIN(TestEndToEnd)
#include "tst_e2e_lifecycle.moc"
