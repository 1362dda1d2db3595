#pragma once
// The region shapes and their range checks in one include.

#include "platform/shapes/checkinrange.h"
#include "platform/shapes/circle.h"
#include "platform/shapes/clustomrect.h"
#include "platform/shapes/repolygon.h"
