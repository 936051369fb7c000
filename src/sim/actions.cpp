/*
 * Plays drinking, smoking and vomiting as numbered steps on the form. The text of lblAktion says
 * which action runs, empty meaning none, and Label3 counts its steps; both live in the form, not
 * here. startAction sets the action and resets the counter, countStep moves it on, and processStep
 * carries out the step it shows. The last step of an action clears lblAktion, which lets another
 * one start.
 */
#include "actions.h"

#include "death.h"
#include "levels.h"
#include "ticks.h"

#include <array>

namespace zb::sim {

void startAction(ui::Form1 &form, const QString &action)
{
    // A different action cannot interrupt the running one, while the same action starts over from
    // step 0.
    const QString &running = form.lblAktion.text();
    if (!running.isEmpty() && running != action)
        return;
    form.lblAktion.setText(action);
    // Processes step 0 at once, unless the counter already reads "0".
    reset(form.Label3);
}

void countStep(ui::Form1 &form)
{
    raise(form.Label3);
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
    // Evaluated at each step, so the picture also goes away by itself: it shows at 1 to 3 and is
    // hidden at 4.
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

// The four close-ups of vomiting, in the order they show.
std::array<ui::Picture *, 4> vomitFrames(ui::Form1 &form)
{
    return { &form.imgKotzen1, &form.imgKotzen2, &form.imgKotzen3, &form.imgKotzen4 };
}

// The close-ups wait outside the window until they are first needed.
void placeVomitFrames(ui::Form1 &form)
{
    for (ui::Picture *frame : vomitFrames(form))
        frame->setLeft(ui::Form1::closeUpLeft);
    for (ui::Picture *frame : vomitFrames(form))
        frame->setTop(ui::Form1::closeUpTop);
}

// Shows the vomit frame of this step (1 to 4) and hides the other three.
void showVomitFrame(ui::Form1 &form, int step)
{
    const std::array<ui::Picture *, 4> frames = vomitFrames(form);
    for (int frame = 1; frame <= 4; ++frame) {
        if (frame != step)
            frames[frame - 1]->hide();
    }
    frames[step - 1]->show();
}

void vomitStep(ui::Form1 &form)
{
    form.imgRauch1.hide();
    form.imgRauch2.hide();
    if (isStep(form, 1))
        showVomitFrame(form, 1);
    if (isStep(form, 2))
        showVomitFrame(form, 2);
    if (isStep(form, 3)) {
        // The third frame stays only a moment.
        form.Timer3.setInterval(200);
        showVomitFrame(form, 3);
    }
    if (isStep(form, 4)) {
        showVomitFrame(form, 4);
        // Ends the short interval set at step 3; without this the later steps would keep running
        // at 200.
        form.Timer3.setInterval(1000);
    }
    if (isStep(form, 5)) {
        form.lblAktion.setText(QString());
        form.imgKotzen4.hide();
        form.imgRauch1.show();
        form.imgRauch2.show();
        // One run takes away the alcohol of two drinks (2 × 0.25) and the PBarHunger gain of five
        // (5 × 5).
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
        // A RangeError from any step lands here and means death. The rest of that step is skipped:
        // if the first change in drinking step 5 throws, the alcohol level is not raised.
        die(form);
    }
}

} // namespace zb::sim
