/*
 * Swaps the playing view for the death screen by toggling visibility, then builds the age from the
 * clock labels and reuses it in the closing message.
 */
#include "death.h"

namespace zb::sim {

void die(ui::Form1 &form)
{
    form.imgtot.show();
    for (ui::Element *element :
        std::initializer_list<ui::Element *> { &form.imgFlasche, &form.imgZigarette,
            &form.imgKotzen, &form.lblPromille, &form.lblNikotin, &form.lblHunger,
            &form.PBarPromille, &form.PBarNikotin, &form.PBarHunger, &form.Label1, &form.Label5,
            &form.Label6, &form.lblPromilleSatz, &form.lblNikotinSatz, &form.lblHungerSatz })
        element->hide();
    form.cmdNeustart.show();
    for (ui::Element *element : std::initializer_list<ui::Element *> {
             &form.Label2, &form.Label4, &form.lblStunde, &form.lblMinute, &form.lblSekunde })
        element->hide();
    const QString colon = QStringLiteral(":");
    // Hidden labels keep their text, so the clock can still be read; "1", "2" and "19" give
    // "1:2:19", without padding.
    form.Label9.setText(
        form.lblStunde.text() + colon + form.lblMinute.text() + colon + form.lblSekunde.text());
    // Label9 must be written first.
    form.Label8.setText(form.lblName.text() + QStringLiteral(" wurde ") + form.Label9.text()
        + QStringLiteral(" Stunden alt."));
    form.Label8.show();
}

} // namespace zb::sim
