// A small software stand-in for the viewer's fixed-function drawing, for
// looking at the default character while the real renderer is not there:
// the same skinning, blend shape, camera projection, per-vertex lighting
// with the three light kinds, texture modulation, outlines, culling and
// alpha blending, drawn with 3 x 3 supersampling.
#pragma once

#include <map>
#include <set>
#include <string>

#include "Character.h"
#include "Image.h"

namespace plimbo::makedefault {

struct PreviewOptions {
    int frame = 1;
    int scale = 1;                 // window size factor
    std::set<std::string> hidden;  // meshes the equipment selection hides
    double yawDegrees = 0.0;       // the user's turn of the character
};

// `files` are the generated files (textures are read from them).
Image renderPreview(const Character& character, const std::map<std::string, std::string>& files,
                    const PreviewOptions& options);

}  // namespace plimbo::makedefault
