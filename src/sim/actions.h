#pragma once

#include "ui/form1.h"

namespace zb::sim {

// The three actions, named as lblAktion holds them while they run.
inline const QString drinking = QStringLiteral("trinken");
inline const QString smoking = QStringLiteral("rauchen");
inline const QString vomiting = QStringLiteral("kotzen");

// A click on an action icon: starts that action at step 0, restarts it
// when it already runs, and does nothing while another action runs.
void startAction(ui::Form1 &form, const QString &action);

// The change notification of the step counter Label3: one step of the
// running action. A level change that a gauge refuses ends the step at
// once and the pet dies.
void processStep(ui::Form1 &form);

// Lays out the death screen: the death picture, the message with the age
// at death, the restart button; the levels and the clock go out of view.
void die(ui::Form1 &form);

// The end of every simulation tick: the pet sleeps from count 300 to 320
// of Label7, without the action icons until 320; at 321 the cycle starts
// over.
void sleepCheck(ui::Form1 &form);

} // namespace zb::sim
