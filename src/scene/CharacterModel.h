// The loaded character: meshes, joints, texture names and images, cameras
// and lights in file order, the bounding box and centre, the active camera,
// the joint picked for dragging, the scene tree of downloaded joint animation
// and the equipment tree. Every load adds to the one model.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "scene/BoundingBox.h"
#include "scene/CAMERA.h"
#include "scene/EquipmentCategory.h"
#include "scene/JOINT.h"
#include "scene/LIGHT.h"
#include "scene/MESH.h"
#include "scene/SceneTree.h"
#include "scene/TEXTURE.h"

namespace plimbo {

class CharacterModel {
  public:
    CharacterModel();
    virtual ~CharacterModel();
    CharacterModel(const CharacterModel&) = delete;
    CharacterModel& operator=(const CharacterModel&) = delete;

    // Append a node and return the index it got. Null is ignored and gives -1.
    std::int32_t addMesh(std::unique_ptr<MESH> mesh);
    std::int32_t addJoint(std::unique_ptr<JOINT> joint);
    std::int32_t addTexture(std::unique_ptr<TEXTURE> texture);
    std::int32_t addCamera(std::unique_ptr<CAMERA> camera);
    std::int32_t addLight(std::unique_ptr<LIGHT> light);
    // Appends a name (a repeated name gets a new index) and returns its index.
    std::int32_t addTextureName(std::string name);

    // The node at index, or null outside the list.
    MESH* meshAt(std::int32_t index) const;
    JOINT* jointAt(std::int32_t index) const;
    CAMERA* cameraAt(std::int32_t index) const;
    LIGHT* lightAt(std::int32_t index) const;
    TEXTURE* textureAt(std::int32_t index) const;
    // A copy of the name, or an empty string outside the list.
    std::string textureNameAt(std::int32_t index) const;

    // First match by exact byte comparison.
    std::int32_t findMesh(std::string_view name) const;     // index or -1
    JOINT* findJoint(std::string_view name) const;          // or null
    std::int32_t findTexture(std::string_view name) const;  // index of the TEXTURE or -1
    // Index or -1; a camera found also becomes the active camera.
    std::int32_t findCamera(std::string_view name);

    // Recomputes the meshes' shown flags from the equipment selection: a mesh
    // named by some item is shown exactly when an item naming it is selected
    // in its category; meshes no item names keep their flag. No root: nothing.
    void applyEquipment();

    std::vector<std::unique_ptr<MESH>> meshes;
    std::vector<std::unique_ptr<JOINT>> joints;
    std::vector<std::string> textureNames;  // a mesh's textureIndex points here
    std::vector<std::unique_ptr<TEXTURE>> textures;
    std::vector<std::unique_ptr<CAMERA>> cameras;
    std::vector<std::unique_ptr<LIGHT>> lights;
    std::int32_t activeCamera = -1;  // index into cameras; check with cameraAt
    std::int32_t totalVertexCount = 0;
    BoundingBox boundingBox;  // widened only while collectingBoundingBox
    std::array<float, 3> centre{};
    bool collectingBoundingBox = false;  // while the "BBX" mesh is being read
    JOINT* selectedJoint = nullptr;      // not owned: one of `joints`, or null
    SceneTree sceneTree;
    std::unique_ptr<EquipmentCategory> equipmentRoot;
};

}  // namespace plimbo
