#include "form3.h"

#include <algorithm>

namespace zb::ui {

namespace {

Label::Look standard()
{
    return {};
}

Label::Look bold()
{
    Label::Look look;
    look.font.bold = true;
    return look;
}

Label::Look title()
{
    Label::Look look;
    look.font.points = 18;
    look.font.italic = true;
    look.font.underline = true;
    return look;
}

FontSpec nameFont()
{
    FontSpec font;
    font.points = 9.75;
    font.bold = true;
    return font;
}

// A deep red, the one of the main window: pure red, FF0000, reads at only
// 4:1 on the white of the name box, this one at 8.4:1.
constexpr Rgb red = 0xA00000;

// The line "am: <date> um: <time> zur Welt." as designed.
constexpr QRect amBox(120, 1320, 375, 255);
constexpr QRect dateBox(480, 1320, 855, 255);
constexpr QRect umBox(1440, 1320, 375, 255);
constexpr QRect timeBox(1800, 1320, 1215, 255);
constexpr QRect zurWeltBox(2760, 1320, 1335, 255);

// The least room between the end of a text and the next one on the line,
// a little less than the design leaves after "am:".
constexpr int textGap = 90;

// Some room for the text's measure at the screen's own density.
constexpr int textSlack = 30;

} // namespace

QRect MomentLabel::box() const
{
    QRect box = Label::box();
    if (const WindowView *view = window().view())
        box.setWidth(std::max(box.width(), view->measureText(*this).width() + textSlack));
    return box;
}

Form3::Form3()
    : Window(windowName, QStringLiteral("Geburtsurkunde"), QSize(4065, 4335),
        Frame { .resizable = false, .inTaskBar = false, .hasIcon = false })
    , Command1(*this, "Command1", { 1920, 2880, 1815, 1215 }, true, "Abbrechen")
    , cmdEintragen(*this, "cmdEintragen", { 120, 2880, 1815, 1215 }, true, "Geburt eintragen")
    , txtName(*this, "txtName", { 120, 2400, 3615, 375 }, true, "< Name >", nameFont(), red,
          Align::Center, nameLength)
    , Label8(*this, "Label8", { 120, 1920, 3495, 375 }, true,
          "Gib deinem Zechbold einen Namen:", bold())
    , Label7(*this, "Label7", zurWeltBox, true, "zur Welt.", standard())
    , Label6(*this, "Label6", timeBox, true, "20:20:20", bold())
    , Label5(*this, "Label5", umBox, true, "um:", standard())
    , Label4(*this, "Label4", dateBox, true, "20.20.20", bold())
    , Label3(*this, "Label3", amBox, true, "am:", standard())
    , Label2(*this, "Label2", { 120, 960, 4695, 255 }, true,
          "Herzlichen Glückwunsch ! Dein Zechbold kam", standard())
    , Label1(*this, "Label1", { 120, 240, 5295, 495 }, true, "Geburtsurkunde", title())
{
    for (Label *label : std::initializer_list<Label *> {
             &Label1, &Label2, &Label3, &Label4, &Label5, &Label6, &Label7, &Label8 })
        label->tellText();
    // The sentence that begins with Label2 ends on the line below, in
    // labels of one or two words each, which screen readers leave out when
    // they read a dialog as it opens: Label2 is told as the whole sentence.
    Label2.accessibleName = [this] {
        QStringList sentence;
        for (const Label *part : std::initializer_list<const Label *> {
                 &Label2, &Label3, &Label4, &Label5, &Label6, &Label7 })
            sentence << part->text().trimmed();
        return sentence.join(' ');
    };
    // The name box is called by the question above it.
    txtName.accessibleName = [this] { return Label8.text(); };
}

std::vector<Element *> Form3::tabOrder()
{
    return { &txtName, &cmdEintragen, &Command1 };
}

void Form3::fitMomentOfBirth()
{
    const WindowView *measure = view();
    if (!measure)
        return;
    const std::pair<Label *, int> line[] = { { &Label3, amBox.left() }, { &Label4, dateBox.left() },
        { &Label5, umBox.left() }, { &Label6, timeBox.left() }, { &Label7, zurWeltBox.left() } };
    int end = 0;
    for (const auto &[label, designed] : line) {
        label->setLeft(std::max(designed, end));
        end = label->box().left() + measure->measureText(*label).width() + textGap;
    }
}

} // namespace zb::ui
