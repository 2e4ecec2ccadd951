// Small characters built in code for the renderer's tests: curves with
// keys, flat and bevelled quads, skinned strips, joints and lights, in the
// shape the data-file load leaves them (vertices relative to the frame-1
// translation, texture coordinates filled).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "scene/ANIM.h"
#include "scene/CharacterModel.h"
#include "scene/JOINT.h"
#include "scene/LIGHT.h"
#include "scene/MESH.h"

namespace plimbo::test {

inline std::unique_ptr<ANIM> curve(std::initializer_list<std::pair<double, double>> keys) {
    auto result = std::make_unique<ANIM>(keys.size());
    std::size_t i = 0;
    for (const auto& [time, value] : keys) {
        result->keyTimes[i] = time;
        result->keyValues[i] = value;
        ++i;
    }
    return result;
}

inline std::unique_ptr<ANIM> constant(double value) {
    return curve({{0.0, value}});
}

struct QuadShape {
    float left = -0.5f;
    float bottom = -0.5f;
    float right = 0.5f;
    float top = 0.5f;
    float z = 0.0f;
    FloatColor color{1.0f, 1.0f, 1.0f, 1.0f};
    // Corner normals tilted outwards by this much in x and y (0: all +z), so
    // that an outline pushed along them grows past the quad's silhouette.
    float bevel = 0.0f;
};

// One four-corner face facing +z, counter-clockwise seen from the viewer,
// with texture coordinates (0, 0) to (1, 1) and one normal per corner.
inline std::unique_ptr<MESH> makeQuad(const std::string& name, const QuadShape& shape = {}) {
    auto mesh = std::make_unique<MESH>(name);
    mesh->vertices = {
        VERTEX(shape.left, shape.bottom, shape.z), VERTEX(shape.right, shape.bottom, shape.z),
        VERTEX(shape.right, shape.top, shape.z), VERTEX(shape.left, shape.top, shape.z)};
    const float b = shape.bevel;
    mesh->normals = {VERTEX(-b, -b, 1.0), VERTEX(b, -b, 1.0), VERTEX(b, b, 1.0),
                     VERTEX(-b, b, 1.0)};
    mesh->textureCoordinates = {{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}};
    FACE face;
    face.vertexIndices = {0, 1, 2, 3};
    face.textureCoordinateIndices = {0, 1, 2, 3};
    face.normalIndices = {0, 1, 2, 3};
    mesh->faces = {face};
    mesh->color = shape.color;
    mesh->ambientColor = {0.0f, 0.0f, 0.0f, 1.0f};
    mesh->doubleSided = 1;
    return mesh;
}

// A hidden pick proxy (not shown) with a picking name.
inline std::unique_ptr<MESH> makeProxy(const std::string& name, const std::string& pickingName,
                                       const QuadShape& shape) {
    auto mesh = makeQuad(name, shape);
    mesh->shown = false;
    mesh->pickingName = pickingName;
    return mesh;
}

inline JOINT& addJoint(CharacterModel& model, const std::string& name, std::int32_t parent) {
    auto joint = std::make_unique<JOINT>(name);
    joint->parentIndex = parent;
    JOINT& ref = *joint;
    model.addJoint(std::move(joint));
    return ref;
}

inline LIGHT& addLight(CharacterModel& model, std::int32_t kind, FloatColor color,
                       double rotateX = 0.0, double rotateY = 0.0) {
    auto light = std::make_unique<LIGHT>("light" + std::to_string(model.lights.size()));
    light->kind = kind;
    light->color = color;
    if (rotateX != 0.0) {
        light->rotateX = constant(rotateX);
    }
    if (rotateY != 0.0) {
        light->rotateY = constant(rotateY);
    }
    LIGHT& ref = *light;
    model.addLight(std::move(light));
    return ref;
}

}  // namespace plimbo::test
