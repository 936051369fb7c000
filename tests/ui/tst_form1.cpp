// The main window's element table, its hit test and the hover help.
#include "petfixture.h"
#include "sim/death.h"

#include <QTest>

using namespace zb;
using zb::testing::PetFixture;

namespace {

// The place comes from the box alone, in twips, and visibility plays no part, so it also gives the
// place of an element that has been hidden.
QPoint centreOf(const ui::Element &element)
{
    return element.box().center();
}

} // namespace

// Each test builds its own form, so no text, focus or pressed button carries over from one to the
// next. Qt Test pairs a slot ending in _data with the slot of the same name and runs that slot
// once per row. Tests that only read initial values use a bare Form1; those that drive the
// pointer, the focus or the game go through PetFixture.
class TestForm1 : public QObject {
    Q_OBJECT
private slots:
    void theElementsStandInTheirStackingOrder()
    {
        ui::Form1 form;
        QStringList names;
        for (const ui::Element *element : form.elements())
            names << element->name();
        // The list runs from front to back: imgRauch1 stands before imgRauch2 and is the one the
        // hit test finds while both show. Moving a name here means that something else covers its
        // neighbours and catches the pointer.
        const QStringList expected = { "cmdNeustart", "PBarHunger", "PBarNikotin", "PBarPromille",
            "Label9", "Label8", "imgtot", "Label7", "imgSchlafen2", "imgSchlafen1", "imgKotzen4",
            "imgKotzen3", "imgKotzen2", "imgKotzen1", "lblHilfe", "Label6", "Label5", "Label1",
            "lblHungerSatz", "lblNikotinSatz", "lblPromilleSatz", "lblAktion", "Label3",
            "imgRuelps", "lblSekunde", "Label4", "lblMinute", "Label2", "lblHunger", "lblNikotin",
            "lblPromille", "lblStunde", "imgPusten2", "imgPusten1", "imgRauch1", "imgRauch2",
            "imgZiehen", "imgSaufen", "imgKotzen", "imgZigarette", "imgFlasche", "lblName" };
        QCOMPARE(names, expected);
        // Name and interval go into one string, so a single comparison holds the names, the
        // intervals and the order of the timers.
        QStringList timers;
        for (const ui::Timer *timer : form.timers())
            timers << QString("%1 %2").arg(timer->name()).arg(timer->interval());
        QCOMPARE(timers, QStringList({ "Timer2 10", "Timer3 1000", "Qualm 1500", "Timer1 1000" }));
        // In twips, like the boxes of the elements; at 15 twips to a pixel this is 505 by 476
        // pixels.
        QCOMPARE(form.clientSize(), QSize(7575, 7140));
        QCOMPARE(form.caption(), QString("Zechbold V1.01"));
    }

    void aNewWindowShowsItsInitialTexts()
    {
        ui::Form1 form;
        QCOMPARE(form.lblPromilleSatz.text(), QString("2.3"));
        QCOMPARE(form.lblNikotinSatz.text(), QString("100"));
        QCOMPARE(form.lblHungerSatz.text(), QString("100"));
        QCOMPARE(form.lblName.text(), QString("Tappich"));
        QCOMPARE(form.lblHilfe.text(), QString());
        // The two leading blanks belong to the text, and a trimmed caption fails here.
        QCOMPARE(form.lblPromille.text(), QString("  Promille:"));
        QCOMPARE(form.lblNikotin.text(), QString("  Nikotin:"));
        QCOMPARE(form.lblHunger.text(), QString("  Hunger:"));
        // Compared as an optional, so a label without any back colour fails just as one with the
        // wrong colour does.
        QCOMPARE(form.lblPromille.look().backColor, std::optional<ui::Rgb>(0x00C000));
        QCOMPARE(form.Label1.text(), QString("%o"));
        QCOMPARE(form.cmdNeustart.caption(), QString("Neustart"));
        // The button stands first in the stacking order, so it has to start hidden: a visible one
        // would catch the pointer before whatever lies below it.
        QVERIFY(!form.cmdNeustart.isVisible());
        // Each menu becomes one line, its caption and then its entries, so a moved, missing or
        // renamed entry shows up in the comparison.
        QStringList menus;
        for (const ui::Menu *menu : form.menuBar()) {
            QStringList entries;
            for (const ui::MenuEntry *entry : menu->entries)
                entries << entry->caption;
            menus << menu->caption + ": " + entries.join(", ");
        }
        QCOMPARE(menus, QStringList({ "Datei: Speichern, Neu, Beenden", "?: Info" }));
    }

    // The column "over" holds either an element's name, meaning its centre, or "@x,y", a place in
    // the window. "kept" as the expected help means that the move left the line as the test had
    // filled it.
    void theHelpLineFollowsThePointer_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("over");
        QTest::addColumn<QString>("help");
        // This sentence has no place for the name, unlike the other two. QString reads the literal
        // as UTF-8, so the file must stay in that encoding for the umlaut to match.
        const QString vomitWarning = "Achtung: Nur im Notfall benutzen, da dies die Lebenszeit "
                                     "des Zechis verkürzen könnte.";
        QTest::newRow("bottle") << "Tappich"
                                << "imgFlasche"
                                << "Tappich trinkt einen Schluck von seinem Hopfensaft";
        // The name is put in front of a fixed remainder that begins with a blank; with no name,
        // that blank stays and is not trimmed.
        QTest::newRow("bottle, empty name") << ""
                                            << "imgFlasche"
                                            << " trinkt einen Schluck von seinem Hopfensaft";
        QTest::newRow("cigarette") << "Rex"
                                   << "imgZigarette"
                                   << "Rex zieht an seiner Zigarette";
        // The tags must arrive in the line character for character, neither dropped nor escaped.
        QTest::newRow("markup in a name is text") << "<b>x</b>"
                                                  << "imgZigarette"
                                                  << "<b>x</b> zieht an seiner Zigarette";
        QTest::newRow("vomit, whatever the name") << "Rex"
                                                  << "imgKotzen" << vomitWarning;
        // An element without help of its own is not the same as bare background: the pointer over
        // it leaves the line alone instead of clearing it.
        QTest::newRow("a gauge keeps the text") << "Rex"
                                                << "PBarNikotin"
                                                << "kept";
        QTest::newRow("a readout keeps the text") << "Rex"
                                                  << "lblHungerSatz"
                                                  << "kept";
        QTest::newRow("the clock keeps the text") << "Rex"
                                                  << "lblMinute"
                                                  << "kept";
        QTest::newRow("the name keeps the text") << "Rex"
                                                 << "lblName"
                                                 << "kept";
        QTest::newRow("the smoke keeps the text") << "Rex"
                                                  << "imgRauch1"
                                                  << "kept";
        // Nothing visible covers this place while the pet lives; the death picture does later, in
        // theHitTestTakesTheTopmostVisibleElement.
        QTest::newRow("the bare background clears it") << "Rex"
                                                       << "@4500,4200"
                                                       << "";
        QTest::newRow("the left margin clears it") << "Rex"
                                                   << "@30,5000"
                                                   << "";
    }
    void theHelpLineFollowsThePointer()
    {
        QFETCH(QString, name);
        QFETCH(QString, over);
        QFETCH(QString, help);
        PetFixture pet;
        ui::Form1 &form = *pet.form;
        // The name has to be set before the move, since the help is expected to carry it. The
        // filler text in the help line then tells a line left alone from one that was cleared.
        form.lblName.setText(name);
        form.lblHilfe.setText("kept");
        QPoint at;
        // "@4500,4200" loses its first character and splits at the comma into x 4500 and y 4200.
        if (over.startsWith('@')) {
            const QStringList xy = over.mid(1).split(',');
            at = QPoint(xy[0].toInt(), xy[1].toInt());
        } else {
            at = centreOf(*form.find(over));
        }
        form.mouseMove(at);
        QCOMPARE(form.lblHilfe.text(), help);
    }

    // A keyboard player gets the pointer's help: the focus coming to an icon
    // writes it, and a screen reader has it as the icon's description.
    void theKeyboardFocusOnAnIconWritesItsHelp_data()
    {
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("help");
        QTest::newRow("bottle") << "imgFlasche"
                                << "Rex trinkt einen Schluck von seinem Hopfensaft";
        QTest::newRow("cigarette") << "imgZigarette"
                                   << "Rex zieht an seiner Zigarette";
        QTest::newRow("vomit") << "imgKotzen"
                               << "Achtung: Nur im Notfall benutzen, da dies die Lebenszeit "
                                  "des Zechis verkürzen könnte.";
    }
    void theKeyboardFocusOnAnIconWritesItsHelp()
    {
        QFETCH(QString, icon);
        QFETCH(QString, help);
        PetFixture pet;
        ui::Form1 &form = *pet.form;
        form.lblName.setText("Rex");
        ui::Element &focused = *form.find(icon);
        // The handler is called directly, so the test needs no real window and no real focus.
        focused.onKeyboardFocus();
        QCOMPARE(form.lblHilfe.text(), help);
        // Read after the name became "Rex", so a description still holding an earlier name fails.
        QCOMPARE(focused.accessibleDescription(), help);
    }

    // Hidden elements catch nothing: over a sleeping pet's missing icons the
    // pointer is over the bare background.
    void hiddenIconsLeaveTheirPlaceToTheBackground()
    {
        PetFixture pet;
        ui::Form1 &form = *pet.form;
        form.imgFlasche.hide();
        form.lblHilfe.setText("kept");
        // No element found means bare surface, which is why the move below clears the line instead
        // of keeping it.
        QCOMPARE(form.hitTest(centreOf(form.imgFlasche)), nullptr);
        form.mouseMove(centreOf(form.imgFlasche));
        QCOMPARE(form.lblHilfe.text(), QString());
    }

    // A click is a press and a release of the button on the same element,
    // as on any button; where the button comes up alone decides nothing.
    void aClickIsAPressAndAReleaseOnTheSameElement_data()
    {
        // A place is an element's name for its centre, the name with "@top left" or "@bottom
        // right" for a corner, or "@x,y". A name followed by " hidden" also hides the element. An
        // empty action means that no click came about.
        QTest::addColumn<QString>("pressOn");
        QTest::addColumn<QString>("releaseOn");
        QTest::addColumn<QString>("action");
        QTest::newRow("on the bottle") << "imgFlasche"
                                       << "imgFlasche"
                                       << "trinken";
        // The pointer may travel between press and release, as long as both ends hit the same
        // element.
        QTest::newRow("from one corner of the bottle to the other") << "imgFlasche@top left"
                                                                    << "imgFlasche@bottom right"
                                                                    << "trinken";
        QTest::newRow("pressed on the background, released over the bottle") << "@4500,4200"
                                                                             << "imgFlasche"
                                                                             << "";
        QTest::newRow("pressed on the bottle, released on the background") << "imgFlasche"
                                                                           << "@4500,4200"
                                                                           << "";
        QTest::newRow("pressed on the bottle, released on the cigarette") << "imgFlasche"
                                                                          << "imgZigarette"
                                                                          << "";
        QTest::newRow("pressed on the name, released over the vomit icon") << "lblName"
                                                                           << "imgKotzen"
                                                                           << "";
        QTest::newRow("the bottle taken away while the button is down") << "imgFlasche"
                                                                        << "imgFlasche hidden"
                                                                        << "";
    }
    void aClickIsAPressAndAReleaseOnTheSameElement()
    {
        QFETCH(QString, pressOn);
        QFETCH(QString, releaseOn);
        QFETCH(QString, action);
        PetFixture pet;
        ui::Form1 &form = *pet.form;
        // Besides finding the place, this may hide the element, so it must be called at the moment
        // of the event and not in advance. The text is taken by value because it gets shortened.
        auto placeOf = [&form](QString where) {
            if (where.startsWith('@')) {
                const QStringList xy = where.mid(1).split(',');
                return QPoint(xy[0].toInt(), xy[1].toInt());
            }
            // The suffix is 7 characters long with its blank, so "imgFlasche hidden" becomes
            // "imgFlasche", which find() can look up.
            if (where.endsWith(" hidden")) {
                where.chop(7);
                // This runs while the release is being delivered, after the press has already hit
                // the visible icon.
                form.find(where)->hide();
            }
            // Without an "@" there is only one part; value(1) then gives an empty string instead
            // of reading past the end, and the centre is used.
            const QStringList parts = where.split('@');
            const QRect box = form.find(parts[0])->box();
            if (parts.value(1) == "top left")
                return box.topLeft() + QPoint(15, 15);
            // QRect's bottomRight() is the last point inside the box, so stepping back keeps clear
            // of the edge.
            if (parts.value(1) == "bottom right")
                return box.bottomRight() - QPoint(15, 15);
            return box.center();
        };
        // Press and release are delivered as two events, so the form itself has to remember
        // between them which element was pressed.
        pet.loop.deliver([&] { form.mousePress(placeOf(pressOn)); });
        pet.loop.deliver([&] { form.mouseRelease(placeOf(releaseOn)); });
        // The action label stands in for the click: "trinken" appears once the bottle's own
        // handler has run. The rows expecting nothing rely on the label being empty beforehand.
        QCOMPARE(form.lblAktion.text(), action);
    }

    // The second press of a double-click makes the double-click; its
    // release is no second click, whether or not the platform hands over
    // that press on its own as well.
    void aDoubleClickIsOneClickAndADoubleClick_data()
    {
        QTest::addColumn<QStringList>("events");
        QTest::newRow("as Qt hands it to a widget")
            << QStringList { "press", "release", "double", "release" };
        QTest::newRow("with the second press handed over too")
            << QStringList { "press", "release", "press", "double", "release" };
    }
    void aDoubleClickIsOneClickAndADoubleClick()
    {
        QFETCH(QStringList, events);
        PetFixture pet;
        ui::Form1 &form = *pet.form;
        int clicks = 0;
        int doubleClicks = 0;
        // The counters replace the form's own handlers, so the icon's clicks are counted without
        // making the pet drink.
        form.imgFlasche.onClick = [&clicks] { ++clicks; };
        form.imgFlasche.onDoubleClick = [&doubleClicks] { ++doubleClicks; };
        const QPoint at = centreOf(form.imgFlasche);
        // In the first row, press and release make click 1, "double" makes the double-click, and
        // the last release finds no press to complete. In the second row, the second press is
        // pending when "double" arrives and must be dropped there, or the last release would make
        // click 2.
        for (const QString &event : events) {
            if (event == "press")
                form.mousePress(at);
            else if (event == "release")
                form.mouseRelease(at);
            else
                form.doubleClick(at);
        }
        QCOMPARE(clicks, 1);
        QCOMPARE(doubleClicks, 1);
        // A release without a press clicks nothing either.
        form.mouseRelease(at);
        QCOMPARE(clicks, 1);
    }

    void theHitTestTakesTheTopmostVisibleElement()
    {
        PetFixture pet;
        ui::Form1 &form = *pet.form;
        // Both smoke frames show at first; the first one lies above.
        QCOMPARE(form.hitTest(centreOf(form.imgRauch1)), &form.imgRauch1);
        // A transparent label catches the pointer over its whole box.
        QCOMPARE(form.hitTest(form.lblName.box().topLeft() + QPoint(1, 1)), &form.lblName);
        // The death picture, once moved in, covers the scene.
        sim::die(form);
        // The picture is put in its close-up place by hand, so the test does not depend on when
        // the game moves it.
        form.imgtot.setLeft(ui::Form1::closeUpLeft);
        form.imgtot.setTop(ui::Form1::closeUpTop);
        QCOMPARE(form.hitTest(QPoint(4500, 4200)), &form.imgtot);
        form.lblHilfe.setText("kept");
        // The death picture has no help of its own, so it keeps the text at a place that clears it
        // while the pet lives. The left margin lies beside the picture and still clears.
        form.mouseMove(QPoint(4500, 4200));
        QCOMPARE(form.lblHilfe.text(), QString("kept"));
        form.mouseMove(QPoint(30, 5000));
        QCOMPARE(form.lblHilfe.text(), QString());
    }
};

// Runs with a QCoreApplication and no GUI, so the form and its elements must work without a
// screen. The moc file is included because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestForm1)
#include "tst_form1.moc"
