/*
 * Defines the one global service pointer, which starts out null.
 */
#include "network/networkglobals.h"

CNT_Net* gpNet = nullptr;
