#pragma once

#include "windowset.h"

namespace zb::ui {

// The title the program's message boxes bear.
inline const QString applicationTitle = QStringLiteral("Zechbold");

// The Info dialog: maker, product and version on a green panel, and a
// hidden message. A double-click on the icon arms the invisible corner
// Image2; a double-click on the armed corner shows the message and
// disarms it again.
class Form2 : public Window {
public:
    static inline const QString windowName = QStringLiteral("Form2");

    explicit Form2(WindowSet &windows);

    static const QString hiddenMessage;

    Button Command1;
    Panel Picture1;
    Picture Image1;
    Label Label4;
    Label Label3;
    Label Label2;
    Picture Image2;
    Label Label1;

    // The panel comes first, so it has the focus when the dialog opens.
    std::vector<Element *> tabOrder() override;

private:
    void wireHandlers(WindowSet &windows);
};

// The menu entry "Info": opens the dialog, or brings the open one to the
// front as it is.
Form2 &showInfoDialog(WindowSet &windows);

} // namespace zb::ui
