// Everything the default character is made of before it is written out:
// skeleton with animation, meshes, blend shape, camera, lights, actions,
// equipment and the embedded textures. buildCharacter fills it; the writers
// turn it into the data file and its companion files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "MeshData.h"
#include "Rig.h"

namespace plimbo::makedefault {

// Joint indices, in the order the data file lists them (parents first).
enum JointId {
    kRoot,
    kHips,
    kWaist,
    kBelly,
    kHead,
    kTop,
    kArmL,
    kElbowL,
    kArmR,
    kElbowR,
    kFootL,
    kFootR,
    kFx,      // carries the hearts: they pop in and out by its scale
    kMarkFx,  // carries the exclamation mark, likewise
    kJointCount
};

struct ActionPlan {
    int number = 0;
    std::string name;
    int start = 0;
    int end = 0;
    bool loops = false;
    std::string soundFile;
};

// A stretch of the timeline that "message.xml" sequences play (no sound).
struct SequenceStretch {
    std::string name;
    int start = 0;
    int end = 0;
};

struct LightSetup {
    std::string kind;  // "directional", "point" or "ambient"
    std::string name;
    Rgb color{1.0, 1.0, 1.0};
    double intensity = 1.0;
    Vec3 rotation;  // degrees
};

struct CameraSetup {
    std::string name = "persp";
    Vec3 position;
    Vec3 rotation;  // degrees
    double verticalFieldOfView = 30.0;
};

struct EquipmentItemPlan {
    std::string name;  // UTF-8; written as code page 932
    std::vector<std::string> meshes;
};

struct EquipmentCategoryPlan {
    std::string name;  // UTF-8
    std::string rule;  // "single", "multi" or "exclusive"
    std::vector<std::string> defaults;
    std::vector<EquipmentItemPlan> items;
};

struct EmbeddedTexture {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // premultiplied RGBA, bottom row first
};

struct BlendPlan {
    std::string base;
    std::vector<std::string> targets;
    std::vector<Channel> weights;  // one per target, evaluated from keys
};

struct Character {
    Rig rig;
    std::vector<MeshData> meshes;
    BlendPlan blend;
    CameraSetup camera;
    std::vector<LightSetup> lights;
    std::vector<ActionPlan> actions;
    std::vector<SequenceStretch> stretches;
    std::vector<EquipmentCategoryPlan> equipment;
    std::string equipmentGroupName;  // UTF-8
    std::vector<EmbeddedTexture> textures;
    int firstFrame = 1;
    int lastFrame = 1;
    int windowWidth = 240;
    int windowHeight = 320;
    // Axis-aligned box around everything drawn, over every frame.
    Vec3 boundsLow;
    Vec3 boundsHigh;

    const MeshData* findMesh(const std::string& name) const;
    MeshData* findMesh(const std::string& name);
    const ActionPlan* findAction(const std::string& name) const;
};

Character buildCharacter();

// Steps of buildCharacter, in order.
void buildSkeleton(Character& character);
void buildMeshes(Character& character);
void animate(Character& character);
void frameCamera(Character& character);

}  // namespace plimbo::makedefault
