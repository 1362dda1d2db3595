#include "screens/screensglobals.h"

MoJuWizard* gpWin = nullptr;
int gShowW = 1920;
int gShowH = 1080;
float gShowAW = 1.0f;
float gShowAH = 1.0f;
