#pragma once

#include "window.h"

namespace zb::ui {

// A label on the line that tells when the pet was born. The date and the
// time are as long as the player's locale writes them, so such a label is
// never narrower than its text: the text never breaks onto a line of the
// box that is cut off.
class MomentLabel : public Label {
public:
    using Label::Label;
    QRect box() const override;
};

// The birth certificate: shows when the pet was born and asks for its
// name. Its handlers belong to the pet's lifecycle, which wires them.
class Form3 : public Window {
public:
    static inline const QString windowName = QStringLiteral("Form3");

    Form3();

    // The longest name the name box takes, and so the most of a name that
    // the start-up reads back.
    static constexpr int nameLength = 32767;

    // In stacking order from top to bottom: an earlier element lies above
    // a later one, so that "zur Welt." (Label7) stands in front of the box
    // of the time (Label6) before it.
    Button Command1;
    Button cmdEintragen;
    TextBox txtName;
    Label Label8;
    MomentLabel Label7;
    MomentLabel Label6;
    MomentLabel Label5;
    MomentLabel Label4;
    MomentLabel Label3;
    Label Label2;
    Label Label1;

    // Labels take no focus, so the name box has it when the dialog opens.
    std::vector<Element *> tabOrder() override;

    // Once the date and the time are written: the labels after a date or a
    // time longer than the design's move right as far as its text needs.
    // Without a desktop to measure the texts, the line stays as designed.
    void fitMomentOfBirth();
};

} // namespace zb::ui
