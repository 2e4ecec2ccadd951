// A reading of the default character's plain data file that is just enough
// for checking its consistency: sections, the attributes the checks need,
// curves as key lists. It follows the format's rules for what starts a
// section (an unindented line beginning with a section keyword) and which
// lines belong to it (indented ones), and keeps everything as text.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace plimbo::assets {

struct CurveText {
    std::vector<double> times;
    std::vector<double> values;
    // The value at an integer frame from the keys, linear between them.
    double at(int frame) const;
};

struct MeshText {
    std::string name;
    std::string parent;
    int vertexCount = 0;
    int normalCount = 0;
    int uvCount = 0;
    int colorCount = 0;
    // Corners as (vertex, uv, normal), 1-based as written, 0 for left out.
    std::vector<std::vector<std::vector<int>>> faces;
    std::string picking;
    std::string texture;
    double edgeLevel = 0.0;
    std::map<std::string, CurveText> curves;
};

struct JointText {
    std::string name;
    std::string parent;
    std::map<std::string, CurveText> curves;
    std::map<std::string, double> limits;  // "limit-rotate-min-x:" ... in radians
};

struct SkinText {
    std::string target;
    std::vector<std::string> joints;
    std::vector<std::pair<int, std::vector<double>>> weights;
};

struct ActionText {
    std::string name;
    int start = 0;
    int end = 0;
    int flag = 0;
    std::string camera;
    int number = -1;
    std::string sound;
};

struct TextureText {
    std::string name;
    int width = 0;
    int height = 0;
    std::size_t values = 0;
};

struct ItemText {
    std::string name;
    std::vector<std::string> meshes;
};

struct CategoryText {
    std::string name;
    std::string rule;
    std::vector<std::string> defaults;
    std::vector<ItemText> items;
};

struct CameraText {
    std::string name;
    double verticalFieldOfView = 54.0;
    std::map<std::string, CurveText> curves;
};

struct BlendText {
    std::string base;
    std::vector<std::string> targets;
    std::vector<CurveText> weights;
};

struct CharacterText {
    std::map<std::string, std::vector<std::string>> globals;
    std::vector<TextureText> textures;
    std::vector<MeshText> meshes;
    std::vector<JointText> joints;
    std::vector<SkinText> skins;
    std::vector<BlendText> blends;
    std::vector<CameraText> cameras;
    std::vector<std::string> lights;  // "kind name"
    std::vector<ActionText> actions;
    std::vector<CategoryText> categories;
    std::vector<std::string> problems;  // lines the reading could not place

    const MeshText* mesh(std::string_view name) const;
    const JointText* joint(std::string_view name) const;
    const ActionText* action(std::string_view name) const;
};

CharacterText readCharacterText(std::string_view text);

}  // namespace plimbo::assets
