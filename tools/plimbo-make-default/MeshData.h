// One mesh of the default character as the generator builds it: geometry in
// the bind pose, per-vertex joint weights, material and the curves that the
// data file attaches to it. DataFileWriter turns it into a "mesh" section and
// a "skincluster" section.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "Vec3.h"

namespace plimbo::makedefault {

struct Corner {
    int vertex = 0;
    int uv = 0;
    int normal = 0;
};

struct SkinInfluence {
    int joint = 0;
    double weight = 0.0;
};

using Rgb = std::array<double, 3>;

struct Material {
    Rgb color{0.5, 0.5, 0.5};
    Rgb ambient{0.0, 0.0, 0.0};
    Rgb incandescence{0.0, 0.0, 0.0};
    Rgb specular{0.0, 0.0, 0.0};
    double cosinePower = 10.0;
    std::string texture;  // empty: untextured
    int textureFilter = 1;
    // Naming a texture makes the colour white; true writes `color` after the
    // texture, so the texture is tinted by it.
    bool tintTexture = false;
    double edgeLevel = 0.0;
    int doubleSided = 0;
};

struct Uv {
    double u = 0.0;
    double v = 0.0;
};

struct MeshData {
    std::string name;
    std::string parent = "World";
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;  // parallel to positions
    std::vector<Uv> uvs;
    std::vector<std::vector<Corner>> faces;
    std::vector<std::vector<SkinInfluence>> weights;  // parallel to positions
    std::vector<std::array<double, 4>> vertexColors;  // empty or parallel to positions
    Material material;
    std::string picking;                  // empty: drawn, not a pick proxy
    std::string action;                   // "action:" note, stored by the reader only
    std::vector<std::string> curveLines;  // complete attribute lines, indented
    bool closed = true;                   // a closed surface: the generator checks its orientation
    // Lies flat on the body's side: lit with the side's own normals, so it
    // shades exactly like the custard around it.
    bool onBodySide = false;

    int vertexCount() const { return static_cast<int>(positions.size()); }
};

}  // namespace plimbo::makedefault
