// The two ways the meshes are drawn: the visible character, or the pick
// proxies in their identification colours for finding the mesh under the
// pointer.
#pragma once

namespace plimbo {

enum class DrawMode { kShown = 0, kPick = 1 };

}  // namespace plimbo
