/*
 * Holds the shared geometry, starting from a zero-sized image on a 1920x1080 screen.
 */
#include "core/geometry.h"

int gImageW = 0;
int gImageH = 0;
int gShowW = 1920;
int gShowH = 1080;
float gShowAW = 1.0f;
float gShowAH = 1.0f;
