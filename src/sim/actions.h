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

// Raises the step counter Label3 by one. Its change notification,
// processStep(), runs the next step of the running action before this
// returns.
void countStep(ui::Form1 &form);

// The change notification of the step counter Label3: one step of the
// running action. A level change that a gauge refuses ends the step at
// once and the pet dies.
void processStep(ui::Form1 &form);

} // namespace zb::sim
