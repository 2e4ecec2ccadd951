// Reads back a curve that the generator attached to a mesh as an attribute
// line ("visibility:", "alphaGain:", ...), for the checks and the preview.
#pragma once

#include <string>

#include "Curve.h"
#include "MeshData.h"

namespace plimbo::makedefault {

// False when the mesh has no line with that keyword. "transparencyR:" comes
// back as the alpha it stands for (one minus the value).
bool meshCurve(const MeshData& mesh, const std::string& keyword, Curve& curve);

}  // namespace plimbo::makedefault
