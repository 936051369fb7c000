#pragma once

#include "window.h"

namespace zb::ui {

// The restart confirmation: asks before a new pet replaces the current
// one. Its handlers belong to the pet's lifecycle, which wires them.
class Form4 : public Window {
public:
    static inline const QString windowName = QStringLiteral("Form4");

    Form4();

    Label Label1;
    Button Command1;
    Button Command2;

    // The label takes no focus, so "OK" has it when the dialog opens.
    std::vector<Element *> tabOrder() override;
};

} // namespace zb::ui
