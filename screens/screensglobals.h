#pragma once
// The main window, read by every subsystem (the geometry is in core/geometry.h).

#include "core/geometry.h"

class MoJuWizard;

extern MoJuWizard* gpWin;
