#pragma once
// The main window, read by every subsystem (the geometry is in core/geometry.h).

#include "core/geometry.h"

class MoJuWizard;

extern MoJuWizard* gpWin;

class QString;
extern int gDrawHint;         // region size-hint squares shown
extern QString gTempTime;     // modification time of the template shown
extern int gHelpC;            // help page to show

// Rewrites the eight serial rows of "SN.db": clear 1 stores "0" everywhere,
// 0 stores the serial of every open camera (of the views) in its slot.
void SaveSN(int clear);
