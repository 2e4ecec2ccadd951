/*
 * Builds a camera by passing its node name to MAYANODE.
 */
#include "scene/CAMERA.h"

#include <utility>

namespace plimbo {

CAMERA::CAMERA(std::string nodeName) : MAYANODE(std::move(nodeName)) {}

}  // namespace plimbo
