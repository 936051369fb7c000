#pragma once

#include "window.h"

namespace zb::ui {

// The main window: the room with the pet, the three levels, the age clock,
// the action icons and the help line. Its members are its elements, in
// stacking order from top to bottom (the declaration order is the stacking
// order); everything the game knows about the pet is held in them.
//
// Who wires which handlers:
//   ui/form1.cpp    the hover help: the icons' mouse moves and the bare
//                   surface's
//   sim/pet.cpp     the four timers, the readouts' and the step counter's
//                   change notifications, the alcohol gauge's changes and
//                   the three action icons' clicks
//   life/game.cpp   the menu entries and the restart button
class Form1 : public Window {
public:
    static inline const QString windowName = QStringLiteral("Form1");

    Form1();

    // Where the close-ups (the vomit frames and the death picture) are
    // moved to, so that they cover the framed scene.
    static constexpr int closeUpLeft = 940;
    static constexpr int closeUpTop = 700;

    // The restart button of the death screen; shown only after death.
    Button cmdNeustart;
    // The status colour check. Its interval is 10 ms, but the check also
    // runs whenever one of its inputs changes, so the game does not wake
    // it.
    Timer Timer2;
    // The three levels: satiety ("Hunger", 0 to 100), nicotine (0 to 100)
    // and blood alcohol in per mille (0 to 4). A gauge's value is the
    // level; a value outside its range is refused.
    Gauge PBarHunger;
    Gauge PBarNikotin;
    Gauge PBarPromille;
    // The simulation tick: decays, readouts, the action step, the sleep
    // counter; 200 ms for one step of vomiting, else 1000 ms.
    Timer Timer3;
    // The ambient smoke, every 1.5 s.
    Timer Qualm;
    // The age clock, every second.
    Timer Timer1;
    // The age at death, "h:m:s" as the clock stood; never shown.
    Label Label9;
    // The death message with the name and the age at death.
    Label Label8;
    // The death picture, moved over the scene at start-up.
    Picture imgtot;
    // The sleep counter: simulation ticks since the sleep cycle began
    // (hidden). The pet sleeps from 300 to 320.
    Label Label7;
    // The sleeping pet, two frames taking turns.
    Picture imgSchlafen2;
    Picture imgSchlafen1;
    // The four close-ups of vomiting, moved over the scene by the first
    // step of any action.
    Picture imgKotzen4;
    Picture imgKotzen3;
    Picture imgKotzen2;
    Picture imgKotzen1;
    // The help line: what the icon under the pointer does.
    Label lblHilfe;
    // The units behind the readouts: "%", "%" and "%o".
    Label Label6;
    Label Label5;
    Label Label1;
    // The readouts of the three levels, two decimals in the player's
    // locale. They follow the gauges once a tick; the nicotine and satiety
    // tiles take their colour from the readouts, not from the gauges.
    Label lblHungerSatz;
    Label lblNikotinSatz;
    Label lblPromilleSatz;
    // The running action: "trinken", "rauchen", "kotzen", or empty when
    // none runs (hidden).
    Label lblAktion;
    // The step counter of the running action (hidden). Its change
    // notification runs the step it has counted to.
    Label Label3;
    // The burp after a drink.
    Picture imgRuelps;
    // The age clock: seconds, minutes and hours (lblStunde, below) as text
    // counters, with the two colons between them. The seconds count only
    // while the window is shown; the status file saves the three texts.
    Label lblSekunde;
    Label Label4;
    Label lblMinute;
    Label Label2;
    // The caption tiles of the three levels, coloured red, yellow or green
    // by the status colour check.
    Label lblHunger;
    Label lblNikotin;
    Label lblPromille;
    // The age clock's hours.
    Label lblStunde;
    // Blowing out smoke after a cigarette, two frames.
    Picture imgPusten2;
    Picture imgPusten1;
    // The ambient smoke, two frames taking turns.
    Picture imgRauch1;
    Picture imgRauch2;
    // Drawing on the cigarette, and drinking.
    Picture imgZiehen;
    Picture imgSaufen;
    // The three action icons: vomit, cigarette, bottle.
    Picture imgKotzen;
    Picture imgZigarette;
    Picture imgFlasche;
    // The pet's name, as the name file holds it.
    Label lblName;

    MenuEntry speichern;
    MenuEntry Neu;
    MenuEntry beenden;
    MenuEntry info;
    Menu datei;
    Menu fragezeichen;

    // The room with the pet, 2 pixels wider and 1 higher than the client
    // area.
    QString backgroundPicture() const override { return QStringLiteral("background"); }

    // The three action icons from top to bottom, then the restart button
    // of the death screen; the bottle has the focus when the window opens.
    std::vector<Element *> tabOrder() override;

    // What the help line says of an action icon.
    QString helpText(const Picture &icon) const;
    // What a glance at the window tells a sighted player, in words.
    QString glance() const;

private:
    void wireHoverHelp();
    void wireAccessibility();
};

} // namespace zb::ui
