#include "actions.h"

#include "levels.h"
#include "numbers.h"
#include "ticks.h"

namespace zb::sim {

void startAction(ui::Form1 &form, const QString &action)
{
    const QString &running = form.lblAktion.text();
    if (!running.isEmpty() && running != action)
        return;
    form.lblAktion.setText(action);
    // Processes step 0 at once, unless the counter already reads "0".
    reset(form.Label3);
}

namespace {

bool isStep(const ui::Form1 &form, double step)
{
    return counts(form.Label3, step);
}

bool runs(const ui::Form1 &form, const QString &action)
{
    return form.lblAktion.text() == action;
}

void drinkStep(ui::Form1 &form)
{
    form.imgSaufen.setVisible(isStep(form, 1) || isStep(form, 2) || isStep(form, 3));
    if (isStep(form, 5)) {
        form.imgRuelps.show();
        changeLevel(form.PBarHunger, 5);
        changeLevel(form.PBarPromille, 0.25);
    }
    if (isStep(form, 6)) {
        form.imgRuelps.hide();
        form.lblAktion.setText(QString());
    }
}

void smokeStep(ui::Form1 &form)
{
    form.imgZiehen.setVisible(isStep(form, 1) || isStep(form, 2));
    if (isStep(form, 4)) {
        form.imgPusten2.hide();
        form.imgPusten1.show();
    }
    if (isStep(form, 5)) {
        form.imgPusten1.hide();
        form.imgPusten2.show();
    }
    if (isStep(form, 6)) {
        form.imgPusten2.hide();
        form.imgPusten1.show();
        changeLevel(form.PBarNikotin, 15);
    }
    if (isStep(form, 7)) {
        form.lblAktion.setText(QString());
        form.imgPusten1.hide();
        form.imgPusten2.hide();
    }
}

// The close-ups wait outside the window until they are first needed.
void placeVomitFrames(ui::Form1 &form)
{
    ui::Picture *frames[]
        = { &form.imgKotzen1, &form.imgKotzen2, &form.imgKotzen3, &form.imgKotzen4 };
    for (ui::Picture *frame : frames)
        frame->setLeft(ui::Form1::closeUpLeft);
    for (ui::Picture *frame : frames)
        frame->setTop(ui::Form1::closeUpTop);
}

// Shows one vomit frame and hides the other three.
void showOnly(ui::Picture &shown, ui::Picture &a, ui::Picture &b, ui::Picture &c)
{
    a.hide();
    b.hide();
    c.hide();
    shown.show();
}

void vomitStep(ui::Form1 &form)
{
    form.imgRauch1.hide();
    form.imgRauch2.hide();
    if (isStep(form, 1))
        showOnly(form.imgKotzen1, form.imgKotzen4, form.imgKotzen2, form.imgKotzen3);
    if (isStep(form, 2))
        showOnly(form.imgKotzen2, form.imgKotzen4, form.imgKotzen1, form.imgKotzen3);
    if (isStep(form, 3)) {
        // The third frame stays only a moment.
        form.Timer3.setInterval(200);
        showOnly(form.imgKotzen3, form.imgKotzen4, form.imgKotzen2, form.imgKotzen1);
    }
    if (isStep(form, 4)) {
        showOnly(form.imgKotzen4, form.imgKotzen1, form.imgKotzen2, form.imgKotzen3);
        form.Timer3.setInterval(1000);
    }
    if (isStep(form, 5)) {
        form.lblAktion.setText(QString());
        form.imgKotzen4.hide();
        form.imgRauch1.show();
        form.imgRauch2.show();
        changeLevel(form.PBarHunger, -25);
        changeLevel(form.PBarPromille, -0.5);
    }
}

} // namespace

void processStep(ui::Form1 &form)
{
    try {
        if (runs(form, drinking))
            drinkStep(form);
        if (runs(form, smoking))
            smokeStep(form);
        placeVomitFrames(form);
        if (runs(form, vomiting))
            vomitStep(form);
    } catch (const ui::RangeError &) {
        die(form);
    }
}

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
    form.Label9.setText(
        form.lblStunde.text() + colon + form.lblMinute.text() + colon + form.lblSekunde.text());
    form.Label8.setText(form.lblName.text() + QStringLiteral(" wurde ") + form.Label9.text()
        + QStringLiteral(" Stunden alt."));
    form.Label8.show();
}

namespace {

void setSleeping(ui::Form1 &form, bool firstFrame)
{
    form.imgSchlafen1.setVisible(firstFrame);
    form.imgSchlafen2.setVisible(!firstFrame);
}

void setIcons(ui::Form1 &form, bool shown)
{
    form.imgFlasche.setVisible(shown);
    form.imgZigarette.setVisible(shown);
    form.imgKotzen.setVisible(shown);
}

} // namespace

void sleepCheck(ui::Form1 &form)
{
    const auto count = readNumber(form.Label7.text());
    if (!count)
        return;
    const double n = *count;
    if (n == 300) {
        setSleeping(form, true);
        setIcons(form, false);
    } else if (n > 300 && n < 320 && n == static_cast<int>(n)) {
        setSleeping(form, static_cast<int>(n) % 2 == 0);
    } else if (n == 320) {
        setSleeping(form, true);
        setIcons(form, true);
    } else if (n == 321) {
        form.imgSchlafen1.hide();
        reset(form.Label7);
    }
}

} // namespace zb::sim
