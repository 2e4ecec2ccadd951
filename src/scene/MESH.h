// A mesh of the character: geometry lists, material, texture, animated
// material curves, blend shapes and the deformation's working arrays. Faces,
// skin weights and blend targets hold indices as read; follow them with
// elementAt / pointeeAt.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scene/ANIM.h"
#include "scene/COLOR.h"
#include "scene/FACE.h"
#include "scene/FloatColor.h"
#include "scene/MAYANODE.h"
#include "scene/MeshArrays.h"
#include "scene/UVST.h"
#include "scene/VERTEX.h"

namespace plimbo {

struct MESH : MAYANODE {
    std::vector<VERTEX> vertices;
    std::vector<VERTEX> normals;  // x, y, z and the weights are meaningful
    std::vector<UVST> textureCoordinates;
    std::vector<FACE> faces;
    std::vector<COLOR> vertexColors;
    bool shown = true;           // only shown meshes are drawn; pick proxies are not
    bool isBoundingBox = false;  // the mesh named "BBX"
    std::unique_ptr<ANIM> visibility;
    std::string pickingName;
    double edgeLevel = 0.0;  // outline offset along the normals; 0 draws none
    std::int32_t doubleSided = 1;
    FloatColor color{0.0f, 0.0f, 0.0f, 1.0f};
    FloatColor ambientColor{0.0f, 0.0f, 0.0f, 1.0f};
    FloatColor incandescence{0.0f, 0.0f, 0.0f, 1.0f};
    float cosinePower = 0.0f;
    FloatColor specularColor{0.0f, 0.0f, 0.0f, 0.0f};
    std::string textureName;
    std::int32_t textureFilter = 1;  // above 0: linear, else nearest
    std::int32_t textureIndex = -1;  // into the model's texture names; -1 none
    std::unique_ptr<ANIM> alpha;
    std::unique_ptr<ANIM> alphaOffset;
    std::unique_ptr<ANIM> colorRed;
    std::unique_ptr<ANIM> colorGreen;
    std::unique_ptr<ANIM> colorBlue;
    std::unique_ptr<ANIM> diffuse;
    std::string actionName;                           // stored only
    std::vector<std::int32_t> blendTargets;           // mesh indices
    std::vector<std::unique_ptr<ANIM>> blendWeights;  // parallel to blendTargets
    std::unique_ptr<ANIM> envelope;
    MeshArrays arrays;  // what the drawing hands to the graphics library

    explicit MESH(std::string nodeName);
};

}  // namespace plimbo
