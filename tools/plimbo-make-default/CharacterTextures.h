// The default character's pictures: the painted face, the eyelid strip, the
// plate's rim pattern and the scarf's knit stripes.
#pragma once

#include "Image.h"

namespace plimbo::makedefault {

Image paintFace();
Image paintLid();
Image paintPlate();
Image paintScarf();

}  // namespace plimbo::makedefault
