#pragma once

#include "window.h"

namespace zb::ui {

// The birth certificate: shows when the pet was born and asks for its
// name. Its handlers belong to the pet's lifecycle, which wires them.
class Form3 : public Window {
public:
    Form3();

    // The longest name the name box takes, and so the most of a name that
    // the start-up reads back.
    static constexpr int nameLength = 32767;

    // Later elements lie above earlier ones, so that "zur Welt." stands
    // in front of the box of the time before it.
    Button Command1;
    Button cmdEintragen;
    TextBox txtName;
    Label Label8;
    Label Label7;
    Label Label6;
    Label Label5;
    Label Label4;
    Label Label3;
    Label Label2;
    Label Label1;

    // Labels take no focus, so the name box has it when the dialog opens.
    std::vector<Element *> tabOrder() const override;
};

} // namespace zb::ui
