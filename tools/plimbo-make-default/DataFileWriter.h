// Writes the default character as data-file text: global settings, embedded
// textures, meshes, joints, skin clusters, the blend shape, camera, lights,
// the action table and the equipment group. The text is code page 932 (only
// the equipment names use non-ASCII characters).
#pragma once

#include <string>

#include "Character.h"

namespace plimbo::makedefault {

std::string writeDataFile(const Character& character);

}  // namespace plimbo::makedefault
