#include "screens/screensglobals.h"

MoJuWizard* gpWin = nullptr;
