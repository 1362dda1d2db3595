#pragma once

#include <QString>

// Process functions used by the settings screen: shut-down wait, exit to the
// shell and the USB stick on "/opt".

void StopWTD();
[[noreturn]] void Exit(int status);
bool FindU();
int FindU_ByManual();
// Removes a file, a link (never its target) or a folder with its contents;
// true when nothing is left at the path.
bool RemoveAny(const QString& path);
