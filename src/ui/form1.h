#pragma once

#include "window.h"

namespace zb::ui {

// The main window: the room with the pet, the three levels, the age clock,
// the action icons and the help line. Its members are its elements, in
// stacking order from top to bottom; everything the game knows about the
// pet is held in them.
class Form1 : public Window {
public:
    Form1();

    // Where the close-ups (the vomit frames and the death picture) are
    // moved to, so that they cover the framed scene.
    static constexpr int closeUpLeft = 940;
    static constexpr int closeUpTop = 700;

    Button cmdNeustart;
    Timer Timer2;
    Gauge PBarHunger;
    Gauge PBarNikotin;
    Gauge PBarPromille;
    Timer Timer3;
    Timer Qualm;
    Timer Timer1;
    Label Label9;
    Label Label8;
    Picture imgtot;
    Label Label7;
    Picture imgSchlafen2;
    Picture imgSchlafen1;
    Picture imgKotzen4;
    Picture imgKotzen3;
    Picture imgKotzen2;
    Picture imgKotzen1;
    Label lblHilfe;
    Label Label6;
    Label Label5;
    Label Label1;
    Label lblHungerSatz;
    Label lblNikotinSatz;
    Label lblPromilleSatz;
    Label lblAktion;
    Label Label3;
    Picture imgRuelps;
    Label lblSekunde;
    Label Label4;
    Label lblMinute;
    Label Label2;
    Label lblHunger;
    Label lblNikotin;
    Label lblPromille;
    Label lblStunde;
    Picture imgPusten2;
    Picture imgPusten1;
    Picture imgRauch1;
    Picture imgRauch2;
    Picture imgZiehen;
    Picture imgSaufen;
    Picture imgKotzen;
    Picture imgZigarette;
    Picture imgFlasche;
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

private:
    void wireHoverHelp();
    void wireAccessibility();
};

} // namespace zb::ui
