#pragma once
// Image and screen geometry, read by every layer above platform/.

#include "platform/shapes/checkinrange.h"

extern int gImageW;      // camera image width in pixels
extern int gImageH;      // and height
extern int gShowW;       // screen width in pixels
extern int gShowH;       // screen height in pixels
extern float gShowAW;    // screen pixels per image pixel, horizontally
extern float gShowAH;    // and vertically

// Most widgets have a large layout above 1024 pixels of width.
inline bool IsLargeScreen() { return gShowW > 1024; }

// The geometry in force, as the region shapes take it.
inline ShapeArea ScreenShapeArea()
{
    return ShapeArea{gShowW, gShowH, gShowAW, gShowAH, gImageW, gImageH};
}
