/*
 * Builds a light named nodeName: black, intensity 0 and kind kOther.
 */
#include "scene/LIGHT.h"

#include <utility>

namespace plimbo {

LIGHT::LIGHT(std::string nodeName) : MAYANODE(std::move(nodeName)) {}

}  // namespace plimbo
