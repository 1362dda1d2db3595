/*
 * Holds the shared window pointer and display state, initially empty.
 */
#include "screens/screensglobals.h"

MoJuWizard* gpWin = nullptr;

#include <QString>
int gDrawHint = 0;
QString gTempTime;
int gHelpC = 0;
