#pragma once
// Screen geometry and the main window, read by every subsystem.

class MoJuWizard;

extern MoJuWizard* gpWin;
extern int gShowW;       // screen width in pixels
extern int gShowH;       // screen height in pixels
extern float gShowAW;    // screen pixels per image pixel, horizontally
extern float gShowAH;    // and vertically

// Most widgets have a large layout above 1024 pixels of width.
inline bool IsLargeScreen() { return gShowW > 1024; }
