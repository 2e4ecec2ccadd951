// A character as plimbo-import builds it from a model before writing it out:
// meshes in the rest pose (model space, already placed and scaled), joints
// with their channels sampled one value per frame, blend shapes, textures,
// camera, actions and messages. The data-file writer turns it into text.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace plimbo::import {

struct Vec3 {
    double x = 0.0, y = 0.0, z = 0.0;
};

struct JointWeight {
    int joint = 0;
    double weight = 0.0;
};

struct Material {
    std::array<double, 3> color{0.8, 0.8, 0.8};
    double opacity = 1.0;
    std::string texture;  // file name in the output folder, empty for none
    bool doubleSided = false;
};

struct Mesh {
    std::string name;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;  // parallel to positions, may be empty
    std::vector<std::array<double, 2>> uvs;
    std::vector<std::array<double, 4>> colors;  // empty or parallel to positions
    std::vector<std::array<int, 3>> triangles;
    std::vector<std::vector<JointWeight>> weights;  // parallel to positions
    Material material;
    bool hidden = false;  // a blend target: kept for its shape, never drawn
    std::string picking;  // non-empty: a pick proxy playing that action
};

// One animated value, sampled at every frame of the timeline (index 0 is
// frame 1). A constant channel holds one value.
struct Channel {
    std::vector<double> values;
    bool constant() const;
};

struct Joint {
    std::string name;
    int parent = -1;  // index into joints, parents first
    Vec3 restTranslation;
    Channel translate[3];
    Channel rotate[3];  // radians, the data file's z, y, x chain
    Channel scale[3];   // empty: 1
};

struct BlendShape {
    int base = 0;                    // mesh index
    std::vector<int> targets;        // mesh indices
    std::vector<Channel> weights;    // per target
    std::vector<std::string> names;  // the model's names of the targets
};

struct Action {
    int number = 0;
    std::string name;
    int start = 0;
    int end = 0;
    bool loops = false;
};

struct Texture {
    std::string fileName;
    std::string bytes;  // the TGA file
};

struct Camera {
    Vec3 position;
    double verticalFieldOfView = 30.0;  // degrees
};

struct ImportedCharacter {
    std::vector<Mesh> meshes;
    std::vector<Joint> joints;
    std::vector<BlendShape> blends;
    std::vector<Action> actions;
    std::vector<Texture> textures;
    Camera camera;
    int lastFrame = 1;
    int windowWidth = 240;
    int windowHeight = 320;
    int randomActions = 0;  // actions 1..randomActions play at random
    Vec3 boundsLow, boundsHigh;
    std::string greeting;  // ASCII text of the opening message
};

}  // namespace plimbo::import
