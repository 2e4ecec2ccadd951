/*
 * Serialises a Character into data-file text by appending sections to one string in a fixed order:
 * header settings, embedded textures, meshes, joints with their curves and rotation limits, one
 * skin cluster per weighted mesh, the blend shape, camera and lights, the action table and the
 * equipment group. Each section writer only reads the Character and appends lines; indented lines
 * belong to the keyword line above them. Numbers go through formatNumber, rotations are converted
 * from degrees to radians on output, and equipment names are converted to code page 932.
 */
#include "DataFileWriter.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "Cp932.h"
#include "Format.h"
#include "StableMath.h"

namespace plimbo::makedefault {

namespace {

constexpr double kDegreesToRadians = kPi / 180.0;

// Uses four decimals by default, with trailing zeros dropped, so 0.5 prints as 0.5 and 2.0 prints
// as 2.
std::string num(double v, int decimals = 4) {
    return formatNumber(v, decimals);
}

std::string rgb(const Rgb& c) {
    return num(c[0]) + ' ' + num(c[1]) + ' ' + num(c[2]);
}

// A curve that holds one value over the whole timeline.
std::string constantCurve(double value) {
    // A single key at frame 1 with a flat angle; baking a one-key curve fills every frame with
    // that value.
    Curve curve;
    curve.keys.push_back({1.0, value, 0.0});
    return formatCurve(curve);
}

// Settings the viewer reads before anything else: "time:" must precede every
// curve, because curves are baked over its range when they are read.
void writeHeader(std::string& out, const Character& c) {
    out +=
        "# Plimbo's default character, a pudding (purin) creature, written by\n"
        "# plimbo-make-default; edit the generator, not this file.\n"
        "# Lines like this one are ignored: their first word is no keyword.\n"
        "#\n"
        "# time: frames 1 to the end of the last stretch. Frame 1 is the bind pose\n"
        "#   (skinning is relative to it), so every stretch starts and ends there.\n"
        "# windowsize: the 240 x 320 window the camera frames.\n"
        "# startupmode: playing, and on top of other windows like a mascot should be.\n"
        "# randomAction: actions 1 to 7 play at random after 8 to 11 idle loops\n"
        "#   (24 to 33 seconds of idling; the chats of message.xml come on top),\n"
        "#   never the same one twice in a row.\n"
        "# randomMessage: a message at most every 40 to 90 seconds.\n"
        "# No rss: key, so the character reads no feed until the user sets one.\n";
    // The frame range comes from the character and is written first, ahead of the other settings.
    out += "time: " + std::to_string(c.firstFrame) + ' ' + std::to_string(c.lastFrame) + '\n';
    out += "windowsize: " + std::to_string(c.windowWidth) + ' ' + std::to_string(c.windowHeight) +
           '\n';
    out += "startupmode: 1 1\n";
    out += "fullscreen: 0\n";
    out += "randomAction: 7 5 3\n";
    out += "randomMessage: 40 90\n";
}

// Each texture is a header line with its width, height and name, then one line per pixel row
// holding each pixel value as a decimal integer, then texture-end. Pixel (x, y) is read at index y
// * width + x, so rows come out in storage order.
void writeTextures(std::string& out, const Character& c) {
    for (const auto& texture : c.textures) {
        out += "texture-data " + std::to_string(texture.width) + ' ' +
               std::to_string(texture.height) + ' ' + texture.name + '\n';
        for (int y = 0; y < texture.height; ++y) {
            std::string row;
            for (int x = 0; x < texture.width; ++x) {
                if (x > 0) {
                    row += ' ';
                }
                row +=
                    std::to_string(texture.pixels[static_cast<std::size_t>(y) * texture.width + x]);
            }
            out += row + '\n';
        }
        out += "texture-end\n";
    }
}

// Writes the material, the optional picking and action lines, the prebuilt curve lines, then the
// vertex data and faces. The mesh named BBX gets no material lines at all.
void writeMesh(std::string& out, const MeshData& mesh) {
    out += "mesh " + mesh.name + ' ' + mesh.parent + '\n';
    const Material& m = mesh.material;
    if (mesh.name != "BBX") {
        out += "  shader lambert\n";
        // The position of the color line depends on tintTexture: it comes first when the mesh is
        // untinted, and after the texture lines when it is tinted.
        if (!m.tintTexture) {
            out += "  color " + rgb(m.color) + '\n';
        }
        out += "  ambientColor " + rgb(m.ambient) + '\n';
        out += "  incandescence " + rgb(m.incandescence) + '\n';
        out += "  specularColor " + rgb(m.specular) + '\n';
        out += "  cosinePower " + num(m.cosinePower) + '\n';
        out += "  edgeLevel: " + num(m.edgeLevel) + '\n';
        out += "  doubleSided: " + std::to_string(m.doubleSided) + '\n';
        // tex-filter is written only together with a texture name.
        if (!m.texture.empty()) {
            out += "  texture " + m.texture + '\n';
            out += "  tex-filter " + std::to_string(m.textureFilter) + '\n';
        }
        if (m.tintTexture) {
            out += "  color " + rgb(m.color) + '\n';
        }
    }
    if (!mesh.picking.empty()) {
        out += "  picking: " + mesh.picking + '\n';
    }
    if (!mesh.action.empty()) {
        out += "  action: " + mesh.action + '\n';
    }
    for (const auto& line : mesh.curveLines) {
        out += line + '\n';
    }
    for (const Vec3& p : mesh.positions) {
        out += "  v " + num(p.x) + ' ' + num(p.y) + ' ' + num(p.z) + '\n';
    }
    for (const Vec3& n : mesh.normals) {
        out += "  vn " + num(n.x) + ' ' + num(n.y) + ' ' + num(n.z) + '\n';
    }
    for (const Uv& uv : mesh.uvs) {
        out += "  vt " + num(uv.u) + ' ' + num(uv.v) + '\n';
    }
    // Each vertex colour is written as a leading 0 followed by four channel values.
    for (const auto& colour : mesh.vertexColors) {
        out += "  vc 0 " + num(colour[0]) + ' ' + num(colour[1]) + ' ' + num(colour[2]) + ' ' +
               num(colour[3]) + '\n';
    }
    // Corners are written 1-based as vertex/uv/normal. A corner with a negative uv index leaves
    // the middle field empty, as in 3//3.
    for (const auto& face : mesh.faces) {
        std::string line = "  f";
        for (const Corner& corner : face) {
            line += ' ' + std::to_string(corner.vertex + 1) + '/';
            if (corner.uv >= 0) {
                line += std::to_string(corner.uv + 1);
            }
            line += '/' + std::to_string(corner.normal + 1);
        }
        out += line + '\n';
    }
}

// For each rig joint in index order, writes the parent name when the joint has one, then its
// offset, orientation, channel curves and, when set, its rotation limits.
void writeJoints(std::string& out, const Character& c) {
    static const char* const kChannelKeys[] = {
        "translateX:", "translateY:", "translateZ:", "rotateX:", "rotateY:",
        "rotateZ:",    "scaleX:",     "scaleY:",     "scaleZ:"};
    static const char* const kAxes[] = {"x", "y", "z"};
    for (int j = 0; j < c.rig.jointCount(); ++j) {
        const Joint& joint = c.rig.joint(j);
        out += "joint " + joint.name;
        if (joint.parent >= 0) {
            out += ' ' + c.rig.joint(joint.parent).name;
        }
        out += '\n';
        out += "  translation " + num(joint.offset.x) + ' ' + num(joint.offset.y) + ' ' +
               num(joint.offset.z) + '\n';
        out += "  jointOrientation " + num(joint.orientation.x) + ' ' + num(joint.orientation.y) +
               ' ' + num(joint.orientation.z) + '\n';
        // Channels are walked in the order of kChannelKeys, so channel indices must match that
        // table.
        for (int channel = 0; channel < kChannelCount; ++channel) {
            const Channel& ch = joint.channels[channel];
            // Scale channels that never move are left out (a missing one counts 1).
            if (channel >= kScaleX && !ch.animated()) {
                continue;
            }
            // Rotation curve values are scaled to radians; translation and scale values are
            // written unchanged.
            const bool rotation = channel >= kRotateX && channel <= kRotateZ;
            out += std::string("  ") + kChannelKeys[channel] + ' ' +
                   formatCurve(ch.toCurve(), rotation ? kDegreesToRadians : 1.0) + '\n';
        }
        const Vec3& low = joint.limits.minimum;
        const Vec3& high = joint.limits.maximum;
        // Limits are written only when minimum and maximum differ on some axis. In that case all
        // three axes get both limits, in radians with six decimals.
        if (low.x != high.x || low.y != high.y || low.z != high.z) {
            const double lows[] = {low.x, low.y, low.z};
            const double highs[] = {high.x, high.y, high.z};
            for (int axis = 0; axis < 3; ++axis) {
                out += std::string("  limit-rotate-min-") + kAxes[axis] + ": " +
                       num(lows[axis] * kDegreesToRadians, 6) + '\n';
                out += std::string("  limit-rotate-max-") + kAxes[axis] + ": " +
                       num(highs[axis] * kDegreesToRadians, 6) + '\n';
            }
        }
    }
}

// Collects the distinct joints named by any vertex weight. The set sorts them, so map lists joints
// in ascending index and a binary search finds each weight's column. A mesh with no weights gets
// no skin cluster.
void writeSkin(std::string& out, const Character& c, const MeshData& mesh) {
    std::set<int> used;
    for (const auto& weights : mesh.weights) {
        for (const auto& w : weights) {
            used.insert(w.joint);
        }
    }
    if (used.empty()) {
        return;
    }
    const std::vector<int> map(used.begin(), used.end());
    out += "skincluster " + mesh.name + "Skin\n";
    out += "  target " + mesh.name + '\n';
    std::string line = "  joint " + std::to_string(map.size());
    for (int joint : map) {
        line += ' ' + c.rig.joint(joint).name;
    }
    out += line + '\n';
    // Reads mesh.weights[i] for every vertex, so weights needs one entry per vertex. Weights
    // naming the same joint add up in one column.
    for (int i = 0; i < mesh.vertexCount(); ++i) {
        std::vector<double> weights(map.size(), 0.0);
        for (const auto& w : mesh.weights[i]) {
            const auto column = std::lower_bound(map.begin(), map.end(), w.joint) - map.begin();
            weights[static_cast<std::size_t>(column)] += w.weight;
        }
        // Rounded so that the written weights add up to exactly 1.
        std::string text = "  weight " + std::to_string(i);
        double written = 0.0;
        std::size_t last = 0;
        // last is the highest column with a positive weight, and it absorbs the rounding
        // remainder. Example: 0.33333, 0.33333 and 0.33334 become 0.3333, 0.3333 and 1 - 0.6666 =
        // 0.3334. A vertex with no positive weight gets 1 in column 0.
        for (std::size_t k = 0; k < weights.size(); ++k) {
            if (weights[k] > 0.0) {
                last = k;
            }
        }
        for (std::size_t k = 0; k < weights.size(); ++k) {
            double value = std::round(weights[k] * 10000.0) / 10000.0;
            if (k == last) {
                value = std::round((1.0 - written) * 10000.0) / 10000.0;
            }
            written += value;
            text += ' ' + num(value);
        }
        out += text + '\n';
    }
}

// One blend shape with a constant envelope of 1, then for each target its 1-based index, its name
// and its weight curve; weights needs an entry for every target.
void writeBlend(std::string& out, const Character& c) {
    out += "blend blinkShape 0\n";
    out += "  base " + c.blend.base + '\n';
    out += "  envelope: " + constantCurve(1.0) + '\n';
    for (std::size_t i = 0; i < c.blend.targets.size(); ++i) {
        out += "  target " + std::to_string(i + 1) + ' ' + c.blend.targets[i] + '\n';
        out += "  weight: " + formatCurve(c.blend.weights[i].toCurve()) + '\n';
    }
}

// The camera's position and rotation and each light's rotation are written as constant curves,
// with rotations converted to radians. Lights get no translation lines.
void writeCameraAndLights(std::string& out, const Character& c) {
    const CameraSetup& camera = c.camera;
    out += "camera " + camera.name + '\n';
    out += "  color: 0 0 0\n";
    out += "  vfov " + num(camera.verticalFieldOfView) + '\n';
    out += "  translateX: " + constantCurve(camera.position.x) + '\n';
    out += "  translateY: " + constantCurve(camera.position.y) + '\n';
    out += "  translateZ: " + constantCurve(camera.position.z) + '\n';
    out += "  rotateX: " + constantCurve(camera.rotation.x * kDegreesToRadians) + '\n';
    out += "  rotateY: " + constantCurve(camera.rotation.y * kDegreesToRadians) + '\n';
    out += "  rotateZ: " + constantCurve(camera.rotation.z * kDegreesToRadians) + '\n';
    for (const LightSetup& light : c.lights) {
        out += "light " + light.kind + ' ' + light.name + '\n';
        out += "  color " + rgb(light.color) + '\n';
        out += "  intensity " + num(light.intensity) + '\n';
        out += "  rotateX: " + constantCurve(light.rotation.x * kDegreesToRadians) + '\n';
        out += "  rotateY: " + constantCurve(light.rotation.y * kDegreesToRadians) + '\n';
        out += "  rotateZ: " + constantCurve(light.rotation.z * kDegreesToRadians) + '\n';
    }
}

// One anim line per action, giving its start and end frames, a loop flag, the camera name, a clip
// name built from the action number, and its sound file.
void writeActions(std::string& out, const Character& c) {
    out += "animation-set\n";
    for (const ActionPlan& a : c.actions) {
        out += "  anim " + a.name + ' ' + std::to_string(a.start) + ' ' + std::to_string(a.end) +
               ' ' + (a.loops ? "1" : "0") + ' ' + c.camera.name + " clip" +
               std::to_string(a.number) + " - " + a.soundFile + '\n';
    }
}

// Group, category, default and item names pass through toCp932; select rules and mesh names are
// written as they are. The default line is left out for a category with no defaults.
void writeEquipment(std::string& out, const Character& c) {
    out += "equipment-group-start " + toCp932(c.equipmentGroupName) + '\n';
    for (const auto& category : c.equipment) {
        out += "  category-start " + toCp932(category.name) + '\n';
        out += "    select " + category.rule + '\n';
        if (!category.defaults.empty()) {
            std::string line = "    default";
            for (const auto& name : category.defaults) {
                line += ' ' + toCp932(name);
            }
            out += line + '\n';
        }
        for (const auto& item : category.items) {
            std::string line = "    group " + toCp932(item.name);
            for (const auto& mesh : item.meshes) {
                line += ' ' + mesh;
            }
            out += line + '\n';
        }
        out += "  category-end\n";
    }
    out += "equipment-group-end\n";
}

}  // namespace

// The header goes first so that time: precedes every curve. Skin clusters follow the meshes and
// joints whose names they refer to.
std::string writeDataFile(const Character& character) {
    std::string out;
    writeHeader(out, character);
    writeTextures(out, character);
    for (const auto& mesh : character.meshes) {
        writeMesh(out, mesh);
    }
    writeJoints(out, character);
    for (const auto& mesh : character.meshes) {
        writeSkin(out, character, mesh);
    }
    writeBlend(out, character);
    writeCameraAndLights(out, character);
    writeActions(out, character);
    writeEquipment(out, character);
    return out;
}

}  // namespace plimbo::makedefault
