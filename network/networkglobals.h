#pragma once
// The plant network reporting service as the rest of the program sees it.
// Callers treat a null service as one that is not started.

class CNT_Net;

extern CNT_Net* gpNet;
