/*
 * Defines the mesh constructor, which passes the node name to MAYANODE.
 */
#include "scene/MESH.h"

#include <utility>

namespace plimbo {

MESH::MESH(std::string nodeName) : MAYANODE(std::move(nodeName)) {}

}  // namespace plimbo
