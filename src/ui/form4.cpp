/*
 * Builds a fixed-size dialog from one bold, centred question and two buttons, and sets no click
 * handlers itself.
 */
#include "form4.h"

namespace zb::ui {

namespace {

Label::Look question()
{
    Label::Look look;
    look.font.bold = true;
    look.align = Align::Center;
    return look;
}

} // namespace

// The members are constructed in the order the class declares them, whatever the order of this
// list.
Form4::Form4()
    : Window(windowName, QStringLiteral("Neu starten ?"), QSize(5340, 2220),
        Frame { .resizable = false, .inTaskBar = false, .hasIcon = false })
    , Label1(*this, "Label1", { 480, 720, 4455, 375 }, true, "Zechbold wirklich neu starten ?",
          question())
    , Command1(*this, "Command1", { 840, 1320, 1935, 375 }, true, "OK")
    , Command2(*this, "Command2", { 2760, 1320, 1935, 375 }, true, "Abbrechen")
{
    Label1.tellText();
}

std::vector<Element *> Form4::tabOrder()
{
    return { &Command1, &Command2 };
}

} // namespace zb::ui
