// What the lines of a data file refer back to while it is read: the nodes
// the last section lines created, the equipment group being built, the fill
// position of an embedded texture, the skin cluster's joint map and target,
// and the last "playsound:" name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scene/CAMERA.h"
#include "scene/EquipmentCategory.h"
#include "scene/JOINT.h"
#include "scene/LIGHT.h"
#include "scene/MESH.h"
#include "scene/TEXTURE.h"

namespace plimbo {

struct ParseContext {
    // Owned by the character model; null for none.
    MESH* mesh = nullptr;
    JOINT* joint = nullptr;
    CAMERA* camera = nullptr;
    TEXTURE* texture = nullptr;
    LIGHT* light = nullptr;
    // Owned here until its end line hands it to the model.
    std::unique_ptr<EquipmentCategory> equipmentGroup;
    // Where "category-start" nests: the group or one of its categories.
    EquipmentCategory* category = nullptr;
    std::int32_t nextPixel = 0;  // index into texture->pixels
    std::vector<std::int32_t> jointMap;
    // Mesh the "weight" lines go to: 0 at start, -1 after a "target" that
    // named no mesh.
    std::int32_t skinTarget = 0;
    std::string lastSoundName;

    // An unindented line leaves the nodes it does not describe.
    void dropCurrentNodes() {
        mesh = nullptr;
        joint = nullptr;
        camera = nullptr;
        texture = nullptr;
        light = nullptr;
    }
};

}  // namespace plimbo
