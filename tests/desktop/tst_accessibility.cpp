// The game without sight and without a mouse: what Qt's accessibility
// layer tells a screen reader of every element, and play with the keys
// alone, through the same handlers as the mouse's.
#include "desktop/access/canvasaccessibility.h"
#include "desktop/app/shell.h"
#include "desktop/canvas/formcanvas.h"
#include "desktop/canvas/geometry.h"
#include "life/birthtime.h"
#include "life/game.h"
#include "runninggame.h"
#include "sim/death.h"
#include "ui/form2.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace zb;

namespace {

const QDateTime momentOfBirth(QDate(2024, 5, 17), QTime(13, 14, 15));

// The game on screen, continuing the saved pet, or at the birth
// certificate when there is none, born at a fixed moment.
struct RunningGame : testing::RunningGame {
    explicit RunningGame(bool withPet = true)
        : testing::RunningGame(withPet ? Pet::Saved : Pet::None, [] { return momentOfBirth; })
    { }
};

// The main window in one of the states a player meets, the readouts
// refreshed once.
void enter(ui::Form1 &form, const QString &state)
{
    form.Timer3.tick();
    if (state == "drinking") {
        form.imgFlasche.onClick();
        form.Timer3.tick();
    } else if (state == "asleep") {
        form.Label7.setText("299");
        form.Timer3.tick();
    } else if (state == "dead") {
        sim::die(form);
    }
}

// Opens the window a case looks at: the main window in the state named,
// the Info or the restart question over it. The birth certificate is open
// when the game starts without a pet.
void open(RunningGame &running, const QString &window, const QString &state = {})
{
    if (window == "Form1")
        enter(running.form(), state);
    else if (window == "Form2")
        running.form().info.onClick();
    else if (window == "Form4")
        running.form().Neu.onClick();
}

// Qt's interface for an element, found from the window down as a screen
// reader finds it.
QAccessibleInterface *interfaceOf(desktop::WindowFrame &frame, const ui::Element &element)
{
    QAccessibleInterface *wanted
        = desktop::CanvasAccessibility::of(frame.canvas())->interfaceOf(element);
    std::function<bool(QAccessibleInterface *)> holds = [&](QAccessibleInterface *node) {
        if (node == wanted)
            return true;
        for (int i = 0; i < node->childCount(); ++i) {
            QAccessibleInterface *child = node->child(i);
            if (child && child->parent() == node && node->indexOfChild(child) == i && holds(child))
                return true;
        }
        return false;
    };
    return holds(QAccessible::queryAccessibleInterface(&frame)) ? wanted : nullptr;
}

// Every node a screen reader can reach that is shown and has no name.
void collectUnnamed(QAccessibleInterface *node, const QString &path, QStringList &unnamed)
{
    if (node->state().invisible)
        return;
    const QString here = path + '/' + QString::number(node->role(), 16);
    if (node->text(QAccessible::Name).isEmpty())
        unnamed << here;
    for (int i = 0; i < node->childCount(); ++i)
        collectUnnamed(node->child(i), here, unnamed);
}

QImage shot(QWidget &widget)
{
    QCoreApplication::processEvents();
    return widget.grab().toImage();
}

// What the game has said unasked, oldest first: the notifications in the
// window's status bar.
QStringList notifications(desktop::WindowFrame &frame, const ui::Element &statusBar)
{
    QStringList said;
    QAccessibleInterface *bar = interfaceOf(frame, statusBar);
    for (int i = 0; bar && i < bar->childCount(); ++i) {
        if (bar->child(i)->role() == QAccessible::Notification)
            said << bar->child(i)->text(QAccessible::Name);
    }
    return said;
}

// Every node a screen reader can reach that has a text of the game's (not
// one the player types), and the language the text is said to be in.
void collectLanguages(QAccessibleInterface *node, QStringList &languages)
{
    if (QAccessibleTextInterface *text = node->textInterface();
        text && !node->editableTextInterface()) {
        int start = 0;
        int end = 0;
        languages << node->text(QAccessible::Name) + " | " + text->attributes(0, &start, &end);
    }
    for (int i = 0; i < node->childCount(); ++i)
        collectLanguages(node->child(i), languages);
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { desktop::installFontSubstitutions(); }

    // Each row: a window in a state, one of its elements, and what a screen
    // reader gets for it.
    void everyElementTellsWhatItIs_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("element");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("shown");
        const auto row = [](const char *window, const char *state, const char *element,
                             QAccessible::Role role, const QString &name, const QString &value,
                             const QString &description, bool shown = true) {
            QTest::addRow("%s %s %s", window, state, element)
                << QString(window) << QString(state) << QString(element) << int(role) << name
                << value << description << shown;
        };
        const auto text = QAccessible::StaticText;
        const auto button = QAccessible::Button;
        const auto picture = QAccessible::Graphic;
        const auto gauge = QAccessible::ProgressBar;

        row("Form1", "idle", "lblStunde", text, "00:00:00", "", "Alter");
        row("Form1", "idle", "lblName", text, "Tappich", "", "Name");
        row("Form1", "idle", "imgFlasche", button, "Trinken", "",
            "Tappich trinkt einen Schluck von seinem Hopfensaft");
        row("Form1", "idle", "imgZigarette", button, "Rauchen", "",
            "Tappich zieht an seiner Zigarette");
        row("Form1", "idle", "imgKotzen", button, "Kotzen", "",
            "Achtung: Nur im Notfall benutzen, da dies die Lebenszeit des Zechis verkürzen "
            "könnte.");
        row("Form1", "idle", "imgRauch1", picture, "Qualm", "", "");
        // Under the upper smoke frame, the lower one is not seen.
        row("Form1", "idle", "imgRauch2", picture, "Qualm", "", "", false);
        row("Form1", "idle", "lblPromille", text, "Promille:", "", "gelb: mittel");
        row("Form1", "idle", "lblPromilleSatz", text, "2.00 ‰", "", "");
        row("Form1", "idle", "PBarPromille", gauge, "Promille", "2.00 ‰, mittel", "2.00 ‰, mittel");
        row("Form1", "idle", "lblNikotin", text, "Nikotin:", "", "grün: hoch");
        row("Form1", "idle", "lblNikotinSatz", text, "50.00 %", "", "");
        row("Form1", "idle", "PBarNikotin", gauge, "Nikotin", "50.00 %, hoch", "50.00 %, hoch");
        row("Form1", "idle", "lblHunger", text, "Hunger:", "", "grün: hoch");
        row("Form1", "idle", "lblHungerSatz", text, "50.00 %", "", "");
        row("Form1", "idle", "PBarHunger", gauge, "Hunger", "50.00 %, hoch", "50.00 %, hoch");
        // The help line is the window's status bar, where a screen reader
        // asks what a glance at the window tells.
        row("Form1", "idle", "lblHilfe", QAccessible::StatusBar, "Hilfezeile", "",
            "Tappich, Alter 00:00:00. Promille 2.00 ‰, mittel. Nikotin 50.00 %, hoch. "
            "Hunger 50.00 %, hoch");
        row("Form1", "idle", "imgSaufen", picture, "Tappich trinkt", "", "", false);
        row("Form1", "idle", "cmdNeustart", button, "Neustart", "", "", false);

        row("Form1", "drinking", "imgSaufen", picture, "Tappich trinkt", "", "");
        row("Form1", "drinking", "imgFlasche", button, "Trinken", "",
            "Tappich trinkt einen Schluck von seinem Hopfensaft");
        row("Form1", "drinking", "imgSchlafen1", picture, "Tappich schläft", "", "", false);

        row("Form1", "asleep", "imgSchlafen1", picture, "Tappich schläft", "", "");
        row("Form1", "asleep", "imgSchlafen2", picture, "Tappich schläft", "", "", false);
        row("Form1", "asleep", "imgFlasche", button, "Trinken", "",
            "Tappich trinkt einen Schluck von seinem Hopfensaft", false);
        row("Form1", "asleep", "imgKotzen", button, "Kotzen", "",
            "Achtung: Nur im Notfall benutzen, da dies die Lebenszeit des Zechis verkürzen "
            "könnte.",
            false);
        row("Form1", "asleep", "lblName", text, "Tappich", "", "Name");

        row("Form1", "dead", "imgtot", picture, "Tappich ist tot", "", "");
        row("Form1", "dead", "imgRauch1", picture, "Qualm", "", "", false);
        row("Form1", "dead", "Label8", text, "Tappich wurde 00:00:00 Stunden alt.", "", "");
        row("Form1", "dead", "cmdNeustart", button, "Neustart", "", "");
        row("Form1", "dead", "lblName", text, "Tappich", "", "Name");
        row("Form1", "dead", "lblHilfe", QAccessible::StatusBar, "Hilfezeile", "",
            "Tappich ist tot. Tappich wurde 00:00:00 Stunden alt.");
        row("Form1", "dead", "PBarPromille", gauge, "Promille", "2.00 ‰, mittel", "2.00 ‰, mittel",
            false);
        row("Form1", "dead", "lblStunde", text, "00:00:00", "", "Alter", false);
        row("Form1", "dead", "imgZigarette", button, "Rauchen", "",
            "Tappich zieht an seiner Zigarette", false);

        row("Form2", "", "Picture1", QAccessible::Pane,
            "Brezelwerk-Software, Zechbold, Version 1.01", "", "");
        row("Form2", "", "Image1", picture, "Programmsymbol", "", "");
        row("Form2", "", "Label1", text, "?", "", "");
        row("Form2", "", "Label2", text, "Brezelwerk-Software", "", "");
        row("Form2", "", "Label3", text, "Zechbold", "", "");
        row("Form2", "", "Label4", text, "Version 1.01", "", "");
        row("Form2", "", "Command1", button, "OK", "", "");

        row("Form3", "", "Label1", text, "Geburtsurkunde", "", "");
        // The sentence goes on in the labels below, too short each to be
        // read when the dialog opens: the first is told as the whole.
        row("Form3", "", "Label2", text,
            "Herzlichen Glückwunsch ! Dein Zechbold kam am: "
                + life::birthDateText(momentOfBirth.date())
                + " um: " + life::birthTimeText(momentOfBirth.time()) + " zur Welt.",
            "", "");
        row("Form3", "", "Label3", text, "am:", "", "");
        row("Form3", "", "Label4", text, life::birthDateText(momentOfBirth.date()), "", "");
        row("Form3", "", "Label5", text, "um:", "", "");
        row("Form3", "", "Label6", text, life::birthTimeText(momentOfBirth.time()), "", "");
        row("Form3", "", "Label7", text, "zur Welt.", "", "");
        row("Form3", "", "Label8", text, "Gib deinem Zechbold einen Namen:", "", "");
        row("Form3", "", "txtName", QAccessible::EditableText,
            "Gib deinem Zechbold einen Namen:", "< Name >", "");
        row("Form3", "", "cmdEintragen", button, "Geburt eintragen", "", "");
        row("Form3", "", "Command1", button, "Abbrechen", "", "");

        row("Form4", "", "Label1", text, "Zechbold wirklich neu starten ?", "", "");
        row("Form4", "", "Command1", button, "OK", "", "");
        row("Form4", "", "Command2", button, "Abbrechen", "", "");
    }
    void everyElementTellsWhatItIs()
    {
        QFETCH(QString, window);
        QFETCH(QString, state);
        QFETCH(QString, element);
        QFETCH(int, role);
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(QString, description);
        QFETCH(bool, shown);
        RunningGame running(window != "Form3");
        open(running, window, state);
        desktop::WindowFrame &frame = running.frame(window);
        const ui::Element *seen = running.shell.windows().find(window)->find(element);
        QVERIFY(seen);

        QAccessibleInterface *told = interfaceOf(frame, *seen);
        QVERIFY2(told, "not reachable from the window");
        QCOMPARE(told->role(), QAccessible::Role(role));
        QCOMPARE(told->text(QAccessible::Name), name);
        QCOMPARE(told->text(QAccessible::Value), value);
        QCOMPARE(told->text(QAccessible::Description), description);
        QCOMPARE(!told->state().invisible, shown);
        if (shown)
            QCOMPARE(told->rect().size(), desktop::toPixels(ui::absoluteBox(*seen)).size());
    }

    // Whatever a player sees, a screen reader can name: nothing shown in
    // the tree is nameless, the menus and the containers included.
    void nothingShownIsNameless_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("state");
        for (const char *state : { "idle", "drinking", "asleep", "dead" })
            QTest::addRow("main window %s", state) << "Form1" << state;
        QTest::newRow("Info") << "Form2"
                              << "";
        QTest::newRow("birth certificate") << "Form3"
                                           << "";
        QTest::newRow("restart question") << "Form4"
                                          << "";
    }
    void nothingShownIsNameless()
    {
        QFETCH(QString, window);
        QFETCH(QString, state);
        RunningGame running(window != "Form3");
        open(running, window, state);
        QStringList unnamed;
        collectUnnamed(
            QAccessible::queryAccessibleInterface(&running.frame(window)), window, unnamed);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(", ")));
    }

    // What a sighted player notices without looking for it, a player who
    // cannot see hears unasked: the pet falling asleep and waking up, once
    // each however often the two sleeping pictures take turns; a pet that
    // dies in his sleep lies under the death picture and does not wake up.
    void theSleepIsToldUnasked_data()
    {
        QTest::addColumn<bool>("dies");
        QTest::addColumn<QStringList>("said");
        QTest::newRow("falls asleep and wakes up")
            << false << QStringList { "Tappich schläft", "Tappich ist wach" };
        QTest::newRow("dies in his sleep")
            << true
            << QStringList { "Tappich trinkt", "Tappich schläft", "Tappich ist tot",
                   "Tappich wurde 00:00:00 Stunden alt." };
    }
    void theSleepIsToldUnasked()
    {
        QFETCH(bool, dies);
        QFETCH(QStringList, said);
        RunningGame running;
        ui::Form1 &form = running.form();
        // As a screen reader does when it starts.
        QAccessible::setActive(true);
        const auto tick = [&form] {
            form.Timer3.tick();
            QCoreApplication::processEvents();
        };
        // The levels come with the first refresh; then the pet sleeps from
        // the sleep counter's 300 to 320, drinking into his sleep where he
        // dies of it.
        if (dies)
            form.PBarPromille.setValue(3.9f);
        tick();
        const qsizetype before = notifications(running.frame(), form.lblHilfe).size();
        if (dies) {
            form.Label7.setText("296");
            form.imgFlasche.onClick();
            QCoreApplication::processEvents();
        } else {
            form.Label7.setText("298");
        }
        while (form.Label7.text() != "0")
            tick();
        tick();
        QAccessible::setActive(false);
        QCOMPARE(notifications(running.frame(), form.lblHilfe).mid(before), said);
    }

    // The game's texts are German whatever the player's locale, and each
    // text a screen reader reads says so.
    void everyTextSaysItsLanguage_data() { nothingShownIsNameless_data(); }
    void everyTextSaysItsLanguage()
    {
        QFETCH(QString, window);
        QFETCH(QString, state);
        RunningGame running(window != "Form3");
        open(running, window, state);
        QStringList languages;
        collectLanguages(QAccessible::queryAccessibleInterface(&running.frame(window)), languages);
        QVERIFY(!languages.isEmpty());
        for (const QString &language : std::as_const(languages))
            QVERIFY2(language.endsWith(" | language:de"), qPrintable(language));
    }

    // A gauge's value is its level on its own scale, not the bar's steps:
    // a screen reader that reads numbers hears 1.8 of 4.
    void aGaugeTellsItsLevelOnItsOwnScale()
    {
        RunningGame running;
        ui::Form1 &form = running.form();
        form.PBarPromille.setValue(1.8f);
        form.Timer3.tick();
        QAccessibleInterface *gauge = interfaceOf(running.frame(), form.PBarPromille);
        QVERIFY(gauge && gauge->valueInterface());
        QCOMPARE(gauge->valueInterface()->currentValue().toFloat(), 1.8f);
        QCOMPARE(gauge->valueInterface()->minimumValue().toFloat(), 0.0f);
        QCOMPARE(gauge->valueInterface()->maximumValue().toFloat(), 4.0f);
        QCOMPARE(gauge->text(QAccessible::Value), QString("1.80 ‰, mittel"));
    }

    // The required test: a drink, a cigarette and a vomit with keys alone.
    // The bottle has the focus from the start; Tab goes to the next icon;
    // Space and Enter click the focused one.
    void aKeyboardPlayerDrinksSmokesAndVomits()
    {
        RunningGame running;
        ui::Form1 &form = running.form();
        QVERIFY(QTest::qWaitForWindowActive(&running.frame()));
        const auto finish = [&form] {
            for (int step = 0; step < 8 && !form.lblAktion.text().isEmpty(); ++step)
                form.Timer3.tick();
            QCOMPARE(form.lblAktion.text(), QString());
        };

        running.press(Qt::Key_Space);
        QCOMPARE(form.lblAktion.text(), QString("trinken"));
        finish();
        QCOMPARE(form.PBarPromille.value(), 2.25f);
        QCOMPARE(form.PBarHunger.value(), 55.0f);

        running.press(Qt::Key_Tab);
        QCOMPARE(form.lblHilfe.text(), QString("Tappich zieht an seiner Zigarette"));
        running.press(Qt::Key_Space);
        QCOMPARE(form.lblAktion.text(), QString("rauchen"));
        finish();
        QCOMPARE(form.PBarNikotin.value(), 65.0f);

        running.press(Qt::Key_Tab);
        running.press(Qt::Key_Return);
        QCOMPARE(form.lblAktion.text(), QString("kotzen"));
        finish();
        QCOMPARE(form.PBarHunger.value(), 30.0f);
        QCOMPARE(form.PBarPromille.value(), 1.75f);
    }

    // Tab and Shift+Tab go round the shown icons (the restart button is
    // hidden while the pet lives); the arrows go along them and stop at
    // the ends.
    void tabGoesRoundTheIconsAndTheArrowsAlongThem()
    {
        RunningGame running;
        ui::Form1 &form = running.form();
        desktop::FormCanvas &canvas = running.frame().canvas();
        QVERIFY(QTest::qWaitForWindowActive(&running.frame()));
        const auto focused = [&] { return canvas.hasFocus() ? canvas.focus().current() : nullptr; };
        QCOMPARE(focused(), &form.imgFlasche);
        running.press(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focused(), &form.imgKotzen);
        running.press(Qt::Key_Tab);
        QCOMPARE(focused(), &form.imgFlasche);
        running.press(Qt::Key_Tab);
        running.press(Qt::Key_Tab);
        QCOMPARE(focused(), &form.imgKotzen);
        running.press(Qt::Key_Down);
        QCOMPARE(focused(), &form.imgKotzen);
        running.press(Qt::Key_Up);
        QCOMPARE(focused(), &form.imgZigarette);
        QCOMPARE(form.lblHilfe.text(), QString("Tappich zieht an seiner Zigarette"));
        // Keys that mean nothing here click nothing.
        running.press(Qt::Key_Escape);
        running.press(Qt::Key_A);
        QCOMPARE(form.lblAktion.text(), QString());
    }

    // While the icons are gone the focus is where something can take it:
    // the window while he sleeps, the restart button when he is dead; it
    // comes back to the bottle when the sleep ends. From the restart
    // button, Space starts a new pet, whose name the keys write.
    void theFocusLeavesHiddenIconsAndComesBack()
    {
        RunningGame running;
        ui::Form1 &form = running.form();
        desktop::WindowFrame &frame = running.frame();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        running.press(Qt::Key_Tab);
        QCOMPARE(frame.canvas().focus().current(), &form.imgZigarette);

        form.Label7.setText("299");
        form.Timer3.tick();
        QCoreApplication::processEvents();
        QVERIFY(!form.imgFlasche.isVisible());
        QCOMPARE(frame.focusWidget(), nullptr);
        running.press(Qt::Key_Space);
        running.press(Qt::Key_Tab);
        QCOMPARE(form.lblAktion.text(), QString());

        form.Label7.setText("319");
        form.Timer3.tick();
        QCoreApplication::processEvents();
        QVERIFY(form.imgFlasche.isVisible());
        QCOMPARE(frame.focusWidget(), &frame.canvas());
        QCOMPARE(frame.canvas().focus().current(), &form.imgFlasche);

        sim::die(form);
        QCoreApplication::processEvents();
        auto *restart = frame.findChild<QPushButton *>("cmdNeustart");
        QCOMPARE(frame.focusWidget(), restart);
        running.press(Qt::Key_Tab);
        QCOMPARE(frame.focusWidget(), restart);
        running.press(Qt::Key_Space);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        desktop::WindowFrame &birth = running.frame("Form3");
        QVERIFY(QTest::qWaitForWindowActive(&birth));
        QCOMPARE(QApplication::focusWidget(), birth.findChild<QLineEdit *>("txtName"));
        for (const char letter : { 'R', 'e', 'x' })
            QTest::keyClick(birth.windowHandle(), letter);
        running.press(Qt::Key_Tab);
        running.press(Qt::Key_Space);
        QCOMPARE(running.form().lblName.text(), QString("Rex"));
        QVERIFY(running.frame().isVisible());
    }

    // A screen reader's press on an icon is a click; on a hidden one it
    // does nothing, as the mouse cannot click it either.
    void aScreenReadersPressIsAClick()
    {
        RunningGame running;
        ui::Form1 &form = running.form();
        QAccessibleInterface *bottle = interfaceOf(running.frame(), form.imgFlasche);
        QVERIFY(bottle && bottle->actionInterface());
        QCOMPARE(bottle->actionInterface()->actionNames(),
            QStringList { QAccessibleActionInterface::pressAction() });
        form.imgKotzen.hide();
        interfaceOf(running.frame(), form.imgKotzen)
            ->actionInterface()
            ->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(form.lblAktion.text(), QString());
        bottle->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(form.lblAktion.text(), QString("trinken"));
        QVERIFY(!interfaceOf(running.frame(), form.imgSaufen)->actionInterface());
    }

    // A mouse player's window shows no trace of the keyboard focus: in
    // each state it looks exactly as with the focus taken away, help line
    // included. Once a key is pressed, the focused icon gets its frame,
    // inside its own box, and writes its help.
    void theMousePlayerSeesNothingOfTheFocus_data()
    {
        QTest::addColumn<QString>("state");
        for (const char *state : { "idle", "hovered", "drinking", "asleep", "dead" })
            QTest::newRow(state) << state;
    }
    void theMousePlayerSeesNothingOfTheFocus()
    {
        QFETCH(QString, state);
        RunningGame running;
        ui::Form1 &form = running.form();
        desktop::WindowFrame &frame = running.frame();
        desktop::FormCanvas &canvas = frame.canvas();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        if (state == "hovered") {
            QTest::mouseMove(&canvas, desktop::toPixels(form.imgKotzen.box()).center());
            QTest::mouseClick(
                &canvas, Qt::LeftButton, {}, desktop::toPixels(form.imgZigarette.box()).center());
        } else {
            enter(form, state);
        }
        QCoreApplication::processEvents();
        const QString help = form.lblHilfe.text();
        const QImage withFocus = shot(frame);
        if (QWidget *focus = frame.focusWidget())
            focus->clearFocus();
        QCOMPARE(shot(frame), withFocus);
        QCOMPARE(form.lblHilfe.text(), help);

        if (state != "idle")
            return;
        canvas.setFocus();
        running.press(Qt::Key_Shift);
        QCOMPARE(form.lblHilfe.text(), form.helpText(form.imgFlasche));
        const QImage framed = shot(canvas);
        const QImage plain = withFocus.copy(canvas.geometry());
        const QRect bottle = desktop::toPixels(form.imgFlasche.box());
        const QRect helpLine = desktop::toPixels(form.lblHilfe.box());
        int onBottle = 0;
        int inHelpLine = 0;
        int elsewhere = 0;
        for (int y = 0; y < framed.height(); ++y) {
            for (int x = 0; x < framed.width(); ++x) {
                if (framed.pixel(x, y) == plain.pixel(x, y))
                    continue;
                if (bottle.contains(x, y))
                    ++onBottle;
                else if (helpLine.contains(x, y))
                    ++inHelpLine;
                else
                    ++elsewhere;
            }
        }
        QVERIFY(onBottle > 0);
        QVERIFY(inHelpLine > 0);
        QCOMPARE(elsewhere, 0);
    }

    // The dialogs keep their tab orders and have neither a default nor a
    // cancel button: Enter and Escape click nothing.
    void theDialogsTakeNoEnterOrEscape_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("tabOrder");
        QTest::newRow("Info") << "Form2" << QStringList { "Form2", "Command1", "Form2" };
        QTest::newRow("birth certificate")
            << "Form3" << QStringList { "txtName", "cmdEintragen", "Command1", "txtName" };
        QTest::newRow("restart question")
            << "Form4" << QStringList { "Command1", "Command2", "Command1" };
    }
    void theDialogsTakeNoEnterOrEscape()
    {
        QFETCH(QString, window);
        QFETCH(QStringList, tabOrder);
        RunningGame running(window != "Form3");
        open(running, window);
        desktop::WindowFrame &dialog = running.frame(window);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        const auto focusName = [&dialog] {
            QWidget *focus = dialog.focusWidget();
            return focus == &dialog.canvas() ? dialog.objectName()
                : focus                      ? focus->objectName()
                                             : QString();
        };
        for (const QString &expected : tabOrder) {
            QCOMPARE(focusName(), expected);
            running.press(Qt::Key_Return);
            running.press(Qt::Key_Enter);
            running.press(Qt::Key_Escape);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCOMPARE(running.shell.frameOf(window), &dialog);
            running.press(Qt::Key_Tab);
        }
        QVERIFY(running.shell.windows().find("Form1"));
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
