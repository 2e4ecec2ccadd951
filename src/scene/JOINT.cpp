/*
 * Builds a joint named nodeName; the other members keep their initializers.
 */
#include "scene/JOINT.h"

#include <utility>

namespace plimbo {

JOINT::JOINT(std::string nodeName) : MAYANODE(std::move(nodeName)) {}

}  // namespace plimbo
