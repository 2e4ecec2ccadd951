/*
 * Parses the text of a character data file into a CharacterText summary for tests.
 * readCharacterText splits each line into whitespace-separated words. Unindented header lines
 * switch a state, and that state decides how the following indented lines are counted or stored.
 * Global keys are taken in any state. Unexpected input is noted in problems and parsing goes on,
 * except that a last line without a line break ends the parse. Curves hold time/value pairs that
 * CurveText::at interpolates linearly, and the mesh, joint and action lookups return the first
 * entry with the given name, or null.
 */
#include "DataFileText.h"

#include <cstdlib>
#include <sstream>

namespace plimbo::assets {

// Finds the last key at or before frame and the first key at or after it, then interpolates
// linearly between them. Before the first key it returns the first value, after the last key the
// last value, and an empty curve gives 0. Key times are truncated to whole frames only for the
// comparison. Example: times {0,10}, values {2,4}, frame 5 gives 2 + 2·5/10 = 3.
double CurveText::at(int frame) const {
    int below = -1;
    int above = -1;
    for (std::size_t i = 0; i < times.size(); ++i) {
        const auto t = static_cast<long>(times[i]);
        if (t <= frame) {
            below = static_cast<int>(i);
        }
        if (t >= frame && above < 0) {
            above = static_cast<int>(i);
        }
    }
    if (below < 0) {
        return above < 0 ? 0.0 : values.front();
    }
    if (above < 0 || above == below) {
        return values[below];
    }
    return values[below] +
           (values[above] - values[below]) * (frame - times[below]) / (times[above] - times[below]);
}

namespace {

// Splitting with >> skips runs of spaces and tabs, so no word is ever empty.
std::vector<std::string> words(std::string_view line) {
    std::vector<std::string> out;
    std::istringstream in{std::string(line)};
    for (std::string w; in >> w;) {
        out.push_back(w);
    }
    return out;
}

// A curve is written as a count followed by that many time/value pairs, starting at word from. The
// count is truncated to a whole number, and pairs cut off by a short line are dropped, not
// zero-filled. Example: "tx: 2 0 1 10 3" read from word 1 gives times {0,10} and values {1,3}.
CurveText curve(const std::vector<std::string>& w, std::size_t from) {
    CurveText c;
    if (from >= w.size()) {
        return c;
    }
    const auto n = static_cast<std::size_t>(std::atof(w[from].c_str()));
    for (std::size_t i = 0; i < n && from + 2 + 2 * i < w.size(); ++i) {
        c.times.push_back(std::atof(w[from + 1 + 2 * i].c_str()));
        c.values.push_back(std::atof(w[from + 2 + 2 * i].c_str()));
    }
    return c;
}

// A missing word reads as 0, and atof also gives 0 for text that is not a number.
double number(const std::vector<std::string>& w, std::size_t i) {
    return i < w.size() ? std::atof(w[i].c_str()) : 0.0;
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// Texture differs from the other states because its data lines are not indented.
enum class State { None, Mesh, Joint, Skin, Camera, Texture, Actions, Light, Blend, Equipment };

}  // namespace

const MeshText* CharacterText::mesh(std::string_view name) const {
    for (const auto& m : meshes) {
        if (m.name == name) {
            return &m;
        }
    }
    return nullptr;
}

const JointText* CharacterText::joint(std::string_view name) const {
    for (const auto& j : joints) {
        if (j.name == name) {
            return &j;
        }
    }
    return nullptr;
}

const ActionText* CharacterText::action(std::string_view name) const {
    for (const auto& a : actions) {
        if (a.name == name) {
            return &a;
        }
    }
    return nullptr;
}

CharacterText readCharacterText(std::string_view text) {
    // These keys are recognised in any section and at any indentation. A repeated key replaces its
    // earlier values.
    static const char* const kGlobals[] = {
        "time:",          "windowsize:", "startupmode:", "region:",   "randomAction:",
        "randomMessage:", "rss:",        "fullscreen:",  "playsound:"};
    CharacterText c;
    State state = State::None;
    // A stack of the open categories, innermost last. It holds indices rather than pointers
    // because push_back on c.categories may reallocate.
    std::vector<std::size_t> categoryPath;  // indices into c.categories
    std::size_t begin = 0;
    int lineNumber = 0;
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        // Text that does not end in '\n' loses its last line and records a problem. Empty text
        // yields an empty result.
        if (end == std::string_view::npos) {
            c.problems.push_back("last line has no line break");
            break;
        }
        const std::string_view line = text.substr(begin, end - begin);
        begin = end + 1;
        ++lineNumber;
        const auto w = words(line);
        if (w.empty()) {
            continue;
        }
        // Only a leading space counts as indentation, so a line starting with a tab is read as a
        // header.
        const bool indented = line.front() == ' ';
        const std::string& key = w[0];
        bool global = false;
        for (const char* g : kGlobals) {
            global = global || key == g;
        }
        if (global) {
            c.globals[key] = std::vector<std::string>(w.begin() + 1, w.end());
            continue;
        }
        // Inside texture-data every line is data, indented or not, until texture-end. Every other
        // section ends when an unindented header arrives.
        if (!indented && state != State::Texture) {
            // Headers match by prefix on the raw line, so "meshes" also opens a mesh section.
            if (startsWith(line, "mesh")) {
                state = State::Mesh;
                c.meshes.push_back({});
                c.meshes.back().name = w.size() > 1 ? w[1] : "";
                c.meshes.back().parent = w.size() > 2 ? w[2] : "";
                continue;
            }
            if (startsWith(line, "blend")) {
                state = State::Blend;
                c.blends.push_back({});
                continue;
            }
            if (startsWith(line, "joint")) {
                state = State::Joint;
                c.joints.push_back({});
                c.joints.back().name = w.size() > 1 ? w[1] : "";
                c.joints.back().parent = w.size() > 2 ? w[2] : "";
                continue;
            }
            if (startsWith(line, "skinclus")) {
                state = State::Skin;
                c.skins.push_back({});
                continue;
            }
            if (startsWith(line, "camera")) {
                state = State::Camera;
                c.cameras.push_back({});
                c.cameras.back().name = w.size() > 1 ? w[1] : "";
                continue;
            }
            if (startsWith(line, "texture-data")) {
                state = State::Texture;
                // Words 1 and 2 are read as integers and word 3 as the name. The last member
                // starts at 0 and counts data words until texture-end.
                c.textures.push_back({w.size() > 3 ? w[3] : "", static_cast<int>(number(w, 1)),
                                      static_cast<int>(number(w, 2)), 0});
                continue;
            }
            if (startsWith(line, "animation-set")) {
                state = State::Actions;
                continue;
            }
            if (startsWith(line, "light")) {
                state = State::Light;
                c.lights.push_back((w.size() > 1 ? w[1] : "") + ' ' + (w.size() > 2 ? w[2] : ""));
                continue;
            }
            if (startsWith(line, "equipment-group-start")) {
                state = State::Equipment;
                continue;
            }
            if (startsWith(line, "equipment-group-end")) {
                state = State::None;
                continue;
            }
            // Unindented lines starting with '#' are skipped silently. Any other unknown header is
            // a problem, and the current state is kept.
            if (key[0] != '#') {
                c.problems.push_back("line " + std::to_string(lineNumber) +
                                     ": not indented: " + key);
            }
            continue;
        }
        switch (state) {
            case State::Texture:
                if (key == "texture-end") {
                    state = State::None;
                } else {
                    // Counts words, not lines: a data line of 12 numbers adds 12.
                    c.textures.back().values += w.size();
                }
                break;
            case State::Mesh: {
                MeshText& m = c.meshes.back();
                if (key == "v") {
                    ++m.vertexCount;
                } else if (key == "vn") {
                    ++m.normalCount;
                } else if (key == "vt") {
                    ++m.uvCount;
                } else if (key == "vc") {
                    ++m.colorCount;
                } else if (key == "f") {
                    // Each corner, such as "v/vt/vn", is split on '/' into integers and padded to
                    // three with 0. So "3//5" gives {3,0,5} and "7" gives {7,0,0}.
                    std::vector<std::vector<int>> face;
                    for (std::size_t i = 1; i < w.size(); ++i) {
                        std::vector<int> corner;
                        std::string part;
                        std::istringstream in(w[i]);
                        while (std::getline(in, part, '/')) {
                            corner.push_back(std::atoi(part.c_str()));
                        }
                        corner.resize(3, 0);
                        face.push_back(corner);
                    }
                    m.faces.push_back(face);
                } else if (key == "picking:") {
                    m.picking = w.size() > 1 ? w[1] : "";
                } else if (key == "texture") {
                    m.texture = w.size() > 1 ? w[1] : "";
                } else if (key == "edgeLevel:") {
                    m.edgeLevel = number(w, 1);
                } else if (key.back() == ':') {
                    m.curves[key] = curve(w, 1);
                }
                break;
            }
            case State::Joint:
                if (startsWith(key, "limit-rotate-")) {
                    c.joints.back().limits[key] = number(w, 1);
                } else if (key.back() == ':') {
                    c.joints.back().curves[key] = curve(w, 1);
                }
                break;
            case State::Skin: {
                SkinText& s = c.skins.back();
                if (key == "target") {
                    s.target = w.size() > 1 ? w[1] : "";
                } else if (key == "joint") {
                    // Here "joint" is indented, which is why it stays in the skin section. Word 1
                    // is the declared count and the rest are names. A count that does not match is
                    // recorded, but the names are kept anyway.
                    s.joints.assign(w.begin() + 2, w.end());
                    if (static_cast<std::size_t>(number(w, 1)) != s.joints.size()) {
                        c.problems.push_back("joint count differs from the names given");
                    }
                } else if (key == "weight") {
                    std::vector<double> values;
                    for (std::size_t i = 2; i < w.size(); ++i) {
                        values.push_back(std::atof(w[i].c_str()));
                    }
                    // Word 1 is truncated to an integer index, and the remaining words are that
                    // entry's weights.
                    s.weights.push_back({static_cast<int>(number(w, 1)), values});
                }
                break;
            }
            case State::Camera:
                if (key == "vfov") {
                    c.cameras.back().verticalFieldOfView = number(w, 1);
                } else if (key.back() == ':') {
                    c.cameras.back().curves[key] = curve(w, 1);
                }
                break;
            case State::Blend: {
                BlendText& b = c.blends.back();
                if (key == "base") {
                    b.base = w.size() > 1 ? w[1] : "";
                } else if (key == "target") {
                    // The target name is the third word, so word 1 is skipped.
                    b.targets.push_back(w.size() > 2 ? w[2] : "");
                } else if (key == "weight:") {
                    b.weights.push_back(curve(w, 1));
                }
                break;
            }
            case State::Actions:
                // The line needs nine words, and word 7 is not read. The number comes from word 6
                // after its first four characters, so "xxxx7" gives 7, and a word of four
                // characters or fewer gives 0.
                if (key == "anim" && w.size() >= 9) {
                    ActionText a;
                    a.name = w[1];
                    a.start = std::atoi(w[2].c_str());
                    a.end = std::atoi(w[3].c_str());
                    a.flag = std::atoi(w[4].c_str());
                    a.camera = w[5];
                    a.number = w[6].size() > 4 ? std::atoi(w[6].c_str() + 4) : 0;
                    a.sound = w[8];
                    c.actions.push_back(a);
                } else if (key == "anim") {
                    c.problems.push_back("short anim line");
                }
                break;
            case State::Equipment:
                // A start appends to the flat list and pushes onto the path, so a nested
                // category's index always follows its parent's.
                if (key == "category-start") {
                    CategoryText category;
                    category.name = w.size() > 1 ? w[1] : "";
                    c.categories.push_back(category);
                    categoryPath.push_back(c.categories.size() - 1);
                } else if (key == "category-end") {
                    // An unmatched end is recorded rather than popping an empty stack.
                    if (categoryPath.empty()) {
                        c.problems.push_back("category-end at the root");
                    } else {
                        categoryPath.pop_back();
                    }
                } else if (categoryPath.empty()) {
                    c.problems.push_back("equipment line outside a category: " + key);
                } else if (key == "select") {
                    c.categories[categoryPath.back()].rule = w.size() > 1 ? w[1] : "";
                } else if (key == "default") {
                    c.categories[categoryPath.back()].defaults.assign(w.begin() + 1, w.end());
                } else if (key == "group" && w.size() > 1) {
                    c.categories[categoryPath.back()].items.push_back(
                        {w[1], {w.begin() + 2, w.end()}});
                }
                break;
            default:
                break;
        }
    }
    return c;
}

}  // namespace plimbo::assets
