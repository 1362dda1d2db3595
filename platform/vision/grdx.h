#pragma once
// Our stand-in for the maker's vision library: position template, image
// moving, region models, colour converters and blob analysis.

#include "platform/vision/blobresult.h"
#include "platform/vision/colorconv.h"
#include "platform/vision/findshape.h"
#include "platform/vision/graymatch.h"
#include "platform/vision/imagemove.h"
#include "platform/vision/lightreference.h"
#include "platform/vision/surf.h"
