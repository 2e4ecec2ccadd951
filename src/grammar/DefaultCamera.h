// The camera a character gets when its data file has none named "persp":
// it looks at a box from the front, from the distance at which the box's
// height fills its 37.84-degree view.
#pragma once

#include <memory>

#include "scene/BoundingBox.h"
#include "scene/CAMERA.h"
#include "scene/CharacterModel.h"

namespace plimbo {

// The name of the camera the finishing pass looks for and creates.
inline constexpr const char* kDefaultCameraName = "persp";

// The box to frame: the model's "BBX" box when it has one; otherwise the
// extent of every mesh vertex where the file put it (rest position plus the
// mesh's translation at frame 1), with a box that has no height given the
// height of its largest side; a model without vertices frames the cube from
// -1 to 1.
BoundingBox framingBox(const CharacterModel& model);

// A camera named "persp" with a vertical field of view of 37.84 degrees and
// one key at frame 1 on each of its six transform curves: centred on the
// box in x and y, in front of it (towards +z, looking down -z) in z, not
// rotated. Its near and far planes scale with the box: they hold the whole
// box turned any way around its centre with room to spare, so a character
// 0.2 units tall is seen as one 2000 units tall is.
std::unique_ptr<CAMERA> makeDefaultCamera(const BoundingBox& box);

}  // namespace plimbo
