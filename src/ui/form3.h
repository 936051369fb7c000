#pragma once

#include "window.h"

namespace zb::ui {

// The birth certificate: shows when the pet was born and asks for its
// name. Its handlers belong to the pet's lifecycle, which wires them.
class Form3 : public Window {
public:
    Form3();

    Label Label1;
    Label Label2;
    Label Label3;
    Label Label4;
    Label Label5;
    Label Label6;
    Label Label7;
    Label Label8;
    TextBox txtName;
    Button cmdEintragen;
    Button Command1;

    // Labels take no focus, so the name box has it when the dialog opens.
    std::vector<Element *> tabOrder() const override;
};

} // namespace zb::ui
