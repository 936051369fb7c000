#include "form1.h"

namespace zb::ui {

namespace {

// A deep red: pure red, FF0000, reads at only 2.2:1 on the room's light
// grey and 4:1 on white, this one at 4.6:1 and 8.4:1.
constexpr Rgb red = 0xA00000;
constexpr Rgb blue = 0x0000FF;
constexpr Rgb darkBlue = 0x0000C0;
constexpr Rgb black = 0x000000;
constexpr Rgb green = 0x00C000;

FontSpec standard()
{
    return {};
}

FontSpec bold(double points)
{
    FontSpec font;
    font.points = points;
    font.bold = true;
    return font;
}

// A plain label of the system's colours, as the hidden counters are.
Label::Look plain()
{
    return {};
}

Label::Look unit()
{
    Label::Look look;
    look.font = bold(9.75);
    look.transparent = true;
    return look;
}

Label::Look readout()
{
    Label::Look look;
    look.font = bold(8.25);
    look.foreColor = red;
    look.transparent = true;
    look.align = Align::Right;
    return look;
}

Label::Look clockPart(Align align)
{
    Label::Look look;
    look.font = bold(8.25);
    look.foreColor = darkBlue;
    look.transparent = true;
    look.align = align;
    look.autoSize = true;
    return look;
}

Label::Look captionTile()
{
    Label::Look look;
    look.font = bold(8.25);
    look.foreColor = black;
    look.backColor = green;
    look.border = true;
    return look;
}

Label::Look helpLine()
{
    Label::Look look;
    look.foreColor = blue;
    look.align = Align::Center;
    look.border = true;
    return look;
}

Label::Look deathMessage()
{
    Label::Look look;
    look.font = bold(8.25);
    look.transparent = true;
    look.align = Align::Center;
    return look;
}

Label::Look nameLook()
{
    Label::Look look;
    look.font = bold(12);
    look.foreColor = red;
    look.transparent = true;
    look.align = Align::Center;
    return look;
}

} // namespace

Form1::Form1()
    : Window(windowName, QStringLiteral("Zechbold V1.01"), QSize(7575, 7140),
        Frame { .resizable = false, .inTaskBar = true, .hasIcon = true })
    , cmdNeustart(*this, "cmdNeustart", { 2400, 5160, 2295, 375 }, false, "Neustart", standard())
    , Timer2(*this, "Timer2", 10)
    , PBarHunger(*this, "PBarHunger", { 3840, 6480, 2775, 255 }, true, 0, 100, 0)
    , PBarNikotin(*this, "PBarNikotin", { 3840, 6120, 2775, 255 }, true, 0, 100, 0)
    , PBarPromille(*this, "PBarPromille", { 3840, 5760, 2775, 255 }, true, 0, 4, 0)
    , Timer3(*this, "Timer3", 1000)
    , Qualm(*this, "Qualm", 1500)
    , Timer1(*this, "Timer1", 1000)
    , Label9(*this, "Label9", { 5280, 120, 855, 255 }, false, "Label9", plain())
    , Label8(*this, "Label8", { 1560, 4800, 4335, 255 }, false, "Label8", deathMessage())
    , imgtot(*this, "imgtot", { 7920, 2520, 5640, 4950 }, false)
    , Label7(*this, "Label7", { 120, 120, 375, 255 }, false, "0", plain())
    , imgSchlafen2(*this, "imgSchlafen2", { 3360, 2205, 1650, 1815 }, false)
    , imgSchlafen1(*this, "imgSchlafen1", { 3360, 2205, 1650, 1815 }, false)
    , imgKotzen4(*this, "imgKotzen4", { 7800, 720, 5685, 4980 }, false)
    , imgKotzen3(*this, "imgKotzen3", { 8280, 1200, 5640, 4980 }, false)
    , imgKotzen2(*this, "imgKotzen2", { 8400, 1680, 5670, 4980 }, false)
    , imgKotzen1(*this, "imgKotzen1", { 8400, 1920, 5655, 4965 }, false)
    , lblHilfe(*this, "lblHilfe", { 120, 6840, 7335, 255 }, true, QString(), helpLine())
    , Label6(*this, "Label6", { 3360, 6480, 255, 255 }, true, "%", unit())
    , Label5(*this, "Label5", { 3360, 6120, 255, 255 }, true, "%", unit())
    , Label1(*this, "Label1", { 3360, 5760, 375, 255 }, true, "%o", unit())
    , lblHungerSatz(*this, "lblHungerSatz", { 2640, 6480, 615, 255 }, true, "100", readout())
    , lblNikotinSatz(*this, "lblNikotinSatz", { 2640, 6120, 615, 255 }, true, "100", readout())
    , lblPromilleSatz(*this, "lblPromilleSatz", { 2640, 5760, 615, 255 }, true, "2.3", readout())
    , lblAktion(*this, "lblAktion", { 6840, 2760, 615, 375 }, false, QString(), plain())
    , Label3(*this, "Label3", { 6840, 2280, 375, 375 }, false, "0", plain())
    , imgRuelps(*this, "imgRuelps", { 3460, 2265, 1410, 1185 }, false)
    , lblSekunde(*this, "lblSekunde", { 7075, 120, 225, 195 }, true, "00", clockPart(Align::Right))
    , Label4(*this, "Label4", { 7000, 120, 75, 195 }, true, ":", clockPart(Align::Left))
    , lblMinute(*this, "lblMinute", { 6775, 120, 225, 195 }, true, "00", clockPart(Align::Right))
    , Label2(*this, "Label2", { 6700, 120, 75, 195 }, true, ":", clockPart(Align::Left))
    , lblHunger(*this, "lblHunger", { 960, 6480, 1695, 255 }, true, "  Hunger:", captionTile())
    , lblNikotin(*this, "lblNikotin", { 960, 6120, 1695, 255 }, true, "  Nikotin:", captionTile())
    , lblPromille(
          *this, "lblPromille", { 960, 5760, 1695, 255 }, true, "  Promille:", captionTile())
    , lblStunde(*this, "lblStunde", { 6465, 120, 225, 195 }, true, "00", clockPart(Align::Right))
    , imgPusten2(*this, "imgPusten2", { 3120, 2320, 1245, 1035 }, false)
    , imgPusten1(*this, "imgPusten1", { 3120, 2320, 1245, 1035 }, false)
    , imgRauch1(*this, "imgRauch1", { 2990, 1440, 1995, 870 }, true)
    , imgRauch2(*this, "imgRauch2", { 2990, 1440, 1995, 870 }, true)
    , imgZiehen(*this, "imgZiehen", { 3320, 2650, 1230, 1380 }, false)
    , imgSaufen(*this, "imgSaufen", { 3180, 2665, 1275, 1485 }, false)
    , imgKotzen(*this, "imgKotzen", { 75, 2400, 840, 735 }, true)
    , imgZigarette(*this, "imgZigarette", { 75, 1560, 840, 765 }, true)
    , imgFlasche(*this, "imgFlasche", { 75, 720, 840, 765 }, true)
    , lblName(*this, "lblName", { 1680, 360, 4095, 375 }, true, "Tappich", nameLook())
    , speichern { "speichern", "Speichern", {} }
    , Neu { "Neu", "Neu", {} }
    , beenden { "beenden", "Beenden", {} }
    , info { "info", "Info", {} }
    , datei { "datei", "Datei", { &speichern, &Neu, &beenden } }
    , fragezeichen { "fragezeichen", "?", { &info } }
{
    addMenu(datei);
    addMenu(fragezeichen);
    wireHoverHelp();
    wireAccessibility();
}

std::vector<Element *> Form1::tabOrder()
{
    return { &imgFlasche, &imgZigarette, &imgKotzen, &cmdNeustart };
}

QString Form1::helpText(const Picture &icon) const
{
    if (&icon == &imgFlasche)
        return lblName.text() + QStringLiteral(" trinkt einen Schluck von seinem Hopfensaft");
    if (&icon == &imgZigarette)
        return lblName.text() + QStringLiteral(" zieht an seiner Zigarette");
    if (&icon == &imgKotzen)
        return QStringLiteral("Achtung: Nur im Notfall benutzen, da dies die Lebenszeit des Zechis "
                              "verkürzen könnte.");
    return {};
}

// The help line says what an action icon does while the pointer is over
// it, and is cleared over the bare background. Over any other element it
// keeps its text. A keyboard player hears the same when the focus comes to
// an icon.
void Form1::wireHoverHelp()
{
    for (Picture *icon : { &imgFlasche, &imgZigarette, &imgKotzen }) {
        icon->onMouseMove = [this, icon] { lblHilfe.setText(helpText(*icon)); };
        icon->onKeyboardFocus = icon->onMouseMove;
    }
    onSurfaceMouseMove = [this] { lblHilfe.setText(QString()); };
}

// A player who cannot see the window hears the name, the age, the
// pictures by what the pet does in them, and the icons by their action
// with their help. The levels are told where the game gives them meaning
// (see sim). The hidden counters, the unit labels (told with their
// readouts) and the clock's parts (told as one age) are not told apart.
//
// Unasked, he hears what a sighted player notices without looking for it:
// what the pet starts doing, his death, and (see sim) each level as its
// readout changes. What a glance at the window tells, the name, the age
// and the levels, he hears on asking for the status bar, which the help
// line is to a screen reader.
void Form1::wireAccessibility()
{
    lblName.tellText(QStringLiteral("Name"));
    lblStunde.accessibleName = [this] {
        return lblStunde.text() + Label2.text() + lblMinute.text() + Label4.text()
            + lblSekunde.text();
    };
    lblStunde.accessibleDescription = [] { return QStringLiteral("Alter"); };
    // Empty, the help line is still a box on the screen.
    lblHilfe.accessibleName = [this] {
        return lblHilfe.text().isEmpty() ? QStringLiteral("Hilfezeile") : lblHilfe.text();
    };
    lblHilfe.accessibleRole = Element::Role::StatusBar;
    lblHilfe.accessibleDescription = [this] { return glance(); };
    Label8.tellText();
    Label8.accessibleNews = [this] { return QStringList { Label8.text() }; };
    for (Label *tile : { &lblPromille, &lblNikotin, &lblHunger })
        tile->tellText();
    // A readout is told with the unit that stands beside it ("%o" is how
    // the window writes per mille), a gauge by its caption.
    struct Level {
        Label *readout;
        QString unit;
        Gauge *gauge;
        QString caption;
    };
    for (const Level &level :
        { Level {
              &lblPromilleSatz, QStringLiteral("‰"), &PBarPromille, QStringLiteral("Promille") },
            Level { &lblNikotinSatz, QStringLiteral("%"), &PBarNikotin, QStringLiteral("Nikotin") },
            Level {
                &lblHungerSatz, QStringLiteral("%"), &PBarHunger, QStringLiteral("Hunger") } }) {
        level.readout->accessibleName
            = [readout = level.readout, unit = level.unit] { return readout->text() + ' ' + unit; };
        level.gauge->tell(level.caption);
    }

    imgFlasche.tell(QStringLiteral("Trinken"));
    imgZigarette.tell(QStringLiteral("Rauchen"));
    imgKotzen.tell(QStringLiteral("Kotzen"));
    for (Picture *icon : { &imgFlasche, &imgZigarette, &imgKotzen })
        icon->accessibleDescription = [this, icon] { return helpText(*icon); };

    // The pet's poses, named as the help line names him, and said as they
    // come into view; the frames of one pose share their name.
    const std::pair<Picture *, QString> poses[] = {
        { &imgSaufen, QStringLiteral(" trinkt") },
        { &imgRuelps, QStringLiteral(" rülpst") },
        { &imgZiehen, QStringLiteral(" zieht an seiner Zigarette") },
        { &imgPusten1, QStringLiteral(" pustet den Rauch aus") },
        { &imgPusten2, QStringLiteral(" pustet den Rauch aus") },
        { &imgKotzen1, QStringLiteral(" ist übel") },
        { &imgKotzen2, QStringLiteral(" würgt") },
        { &imgKotzen3, QStringLiteral(" kotzt") },
        { &imgKotzen4, QStringLiteral(" kotzt") },
        { &imgSchlafen1, QStringLiteral(" schläft") },
        { &imgSchlafen2, QStringLiteral(" schläft") },
        { &imgtot, QStringLiteral(" ist tot") },
    };
    for (const auto &[pose, doing] : poses) {
        pose->accessibleName = [this, doing = doing] { return lblName.text() + doing; };
        pose->accessibleNews = [pose = pose] { return QStringList { pose->accessibleName() }; };
    }
    for (Picture *asleep : { &imgSchlafen1, &imgSchlafen2 })
        asleep->accessibleNewsWhenGone
            = [this] { return lblName.text() + QStringLiteral(" ist wach"); };
    imgRauch1.tell(QStringLiteral("Qualm"));
    imgRauch2.tell(QStringLiteral("Qualm"));
}

// The name (or that he is dead), then the age and the levels as long as
// they are shown, then the death message.
QString Form1::glance() const
{
    QString who = imgtot.isVisible() ? imgtot.accessibleName() : lblName.text();
    if (lblStunde.isVisible())
        who += QStringLiteral(", Alter ") + lblStunde.accessibleName();
    QStringList said { who };
    for (const Gauge *gauge : { &PBarPromille, &PBarNikotin, &PBarHunger }) {
        if (gauge->isVisible() && gauge->accessibleValue)
            said << gauge->accessibleName() + ' ' + gauge->accessibleValue();
    }
    if (Label8.isVisible())
        said << Label8.text();
    return said.join(QStringLiteral(". "));
}

} // namespace zb::ui
