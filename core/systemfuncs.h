#pragma once
// Process functions used by the settings screen: shut-down wait, exit to the
// shell and the USB stick on "/opt".

void StopWTD();
[[noreturn]] void Exit(int status);
bool FindU();
int FindU_ByManual();
