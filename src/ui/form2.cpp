#include "form2.h"

namespace zb::ui {

namespace {

constexpr Rgb white = 0xFFFFFF;
constexpr Rgb navy = 0x000080;
constexpr Rgb darkGreen = 0x004000;

Label::Look onPanel()
{
    Label::Look look;
    look.font.points = 12;
    look.font.bold = true;
    look.foreColor = white;
    look.transparent = true;
    return look;
}

Label::Look questionMark()
{
    Label::Look look;
    look.font.family = QStringLiteral("Trebuchet MS");
    look.font.points = 48;
    look.font.bold = true;
    look.foreColor = navy;
    return look;
}

} // namespace

const QString Form2::hiddenMessage = QStringLiteral(
    "Diese Software wurde von Tappich entwickelt. Wenn du's nicht glaubst, dann frag ihn doch, "
    "du Arschloch");

Form2::Form2(WindowSet &windows)
    : Window(windowName, QStringLiteral("Info"), QSize(4680, 3390),
        Frame { .resizable = true, .inTaskBar = false, .hasIcon = false })
    , Command1(*this, "Command1", { 1920, 2880, 1455, 375 }, true, "OK")
    , Picture1(*this, "Picture1", { 960, 480, 3615, 2175 }, true, darkGreen)
    , Image1(*this, "Image1", { 2520, 1200, 480, 480 }, true, QStringLiteral("icon"))
    , Label4(*this, "Label4", { 120, 1560, 3135, 255 }, true, "Version 1.01", onPanel())
    , Label3(*this, "Label3", { 120, 960, 2175, 255 }, true, "Zechbold ", onPanel())
    , Label2(*this, "Label2", { 120, 360, 3135, 495 }, true, "Brezelwerk-Software", onPanel())
    ,
    // The hidden corner has no picture: shown, it only catches the mouse.
    Image2(*this, "Image2", { 0, 3000, 375, 375 }, false, QStringLiteral(""))
    , Label1(*this, "Label1", { 240, 600, 495, 1215 }, true, "?", questionMark())
{
    for (Element *child : { static_cast<Element *>(&Image1), static_cast<Element *>(&Label4),
             static_cast<Element *>(&Label3), static_cast<Element *>(&Label2) })
        child->setParent(&Picture1);
    wireHandlers(windows);

    // The panel has the focus when the dialog opens, so its name is what
    // a screen reader says first: everything written on it. The hidden
    // corner stays hidden from everyone.
    Picture1.accessibleName = [this] {
        return Label2.text() + QStringLiteral(", ") + Label3.text().trimmed() + QStringLiteral(", ")
            + Label4.text();
    };
    Image1.tell(QStringLiteral("Programmsymbol"));
    for (Label *label : { &Label1, &Label2, &Label3, &Label4 })
        label->tellText();
}

std::vector<Element *> Form2::tabOrder()
{
    return { &Picture1, &Command1 };
}

void Form2::wireHandlers(WindowSet &windows)
{
    Command1.onClick = [&windows] { windows.close(windowName); };
    Image1.onDoubleClick = [this] { Image2.show(); };
    Image2.onDoubleClick = [this, &windows] {
        windows.showMessage({ applicationTitle, hiddenMessage, Message::Icon::None });
        // The box is modal: the dialog cannot have been closed meanwhile.
        Image2.hide();
    };
}

Form2 &showInfoDialog(WindowSet &windows)
{
    auto *dialog = windows.get<Form2>();
    if (!dialog)
        dialog = &windows.add(std::make_unique<Form2>(windows));
    windows.show(*dialog);
    return *dialog;
}

} // namespace zb::ui
