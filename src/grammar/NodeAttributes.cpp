/*
 * Applies one attribute line of a character data file to whatever the current section opened.
 * applyNodeAttribute picks a handler by session.state. Each handler reads its words from the
 * line's cursor in file order and writes into the node, texture, skin cluster, action or equipment
 * category that session.context points at, ignoring the line when that pointer is null. Curve
 * keywords go through readCurve, and material curves are then baked over the line's frame range.
 * State carried between lines lives in the context: the joint map, the target mesh, the texture
 * fill position and the open equipment category, so a "joint" line must precede the "weight" lines
 * it serves.
 */
#include "grammar/NodeAttributes.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <utility>

#include "grammar/FaceCorner.h"
#include "grammar/LoadSession.h"
#include "math/Angle.h"
#include "scene/CurveReader.h"
#include "scene/ElementAt.h"
#include "sound/SoundBank.h"

namespace plimbo {

namespace {

// Three numbers as read from a line; it serves for positions, normals, translations and colours
// alike.
struct Rgb {
    double red;
    double green;
    double blue;
};

// Read in file order; function arguments would be read in any order.
Rgb readRgb(TokenCursor& cursor) {
    const double red = cursor.nextNumber();
    const double green = cursor.nextNumber();
    const double blue = cursor.nextNumber();
    return {red, green, blue};
}

void setOpaqueColor(FloatColor& color, const Rgb& value) {
    // Each channel is narrowed to float and alpha is forced to 1, so any alpha the colour had
    // before is lost.
    color = {narrowToFloat(value.red), narrowToFloat(value.green), narrowToFloat(value.blue), 1.0f};
}

std::unique_ptr<ANIM> readLineCurve(LoadSession& session, const AttributeLine& line,
                                    CurveConversion conversion) {
    std::size_t dropped = 0;
    // readCurve reports through dropped how many announced keys the line did not hold; the partial
    // curve is still returned and used.
    auto curve = readCurve(line.cursor, conversion, &dropped);
    if (dropped > 0) {
        session.warnings.report(LoadWarning::curveKeysDropped,
                                "\"%s\" announces %zu more keys than its line holds; they are "
                                "dropped",
                                line.keyword.c_str(), dropped);
    }
    return curve;
}

// A material curve: read, then baked with the range in force at this line.
void readBakedCurve(LoadSession& session, const AttributeLine& line, CurveConversion conversion,
                    std::unique_ptr<ANIM>& field) {
    field = readLineCurve(session, line, conversion);
    // The bake gets only a raw pointer; the field keeps ownership, and the range is the one
    // captured when this line was read.
    session.baker.bake(field.get(), line.startFrame, line.endFrame);
}

// The translate and rotate curves that every kind of node has. False when
// the keyword is none of them.
bool readTransformCurve(LoadSession& session, const AttributeLine& line, MAYANODE& node) {
    const std::string& keyword = line.keyword;
    std::unique_ptr<ANIM>* field = nullptr;
    CurveConversion conversion = CurveConversion::plain;
    if (keyword == "translateX:") {
        field = &node.translateX;
    } else if (keyword == "translateY:") {
        field = &node.translateY;
    } else if (keyword == "translateZ:") {
        field = &node.translateZ;
    } else if (keyword == "rotateX:") {
        field = &node.rotateX;
        conversion = CurveConversion::radiansToDegrees;
    } else if (keyword == "rotateY:") {
        field = &node.rotateY;
        conversion = CurveConversion::radiansToDegrees;
    } else if (keyword == "rotateZ:") {
        field = &node.rotateZ;
        conversion = CurveConversion::radiansToDegrees;
    } else {
        return false;
    }
    *field = readLineCurve(session, line, conversion);
    return true;
}

std::int32_t firstJointIndex(const CharacterModel& model, std::string_view name) {
    // This is a linear scan that returns the first joint with that name, so duplicate names
    // resolve to the earliest joint, and -1 means none.
    for (std::size_t i = 0; i < model.joints.size(); ++i) {
        if (model.joints[i]->name == name) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

void readFace(MESH& mesh, const AttributeLine& line) {
    // The keyword and the line end are both counted as fields. For example, "f 1/1/1 2/2/2 3/3/3"
    // has 4 words plus 1, so 5 − 2 = 3 corners. The clamp keeps a bare "f" at zero corners, and
    // such a face is still appended.
    const auto corners = static_cast<std::size_t>(std::max(line.fieldCount - 2, 0));
    // Built in place: a face line is one of the two most common lines.
    FACE& face = mesh.faces.emplace_back();
    face.vertexIndices.resize(corners);
    face.textureCoordinateIndices.resize(corners);
    face.normalIndices.resize(corners);
    for (std::size_t j = 0; j < corners; ++j) {
        const FaceCorner corner = readFaceCorner(line.cursor);
        face.vertexIndices[j] = corner.vertex;
        face.textureCoordinateIndices[j] = corner.textureCoordinate;
        face.normalIndices[j] = corner.normal;
    }
}

void applyMeshAttribute(LoadSession& session, const AttributeLine& line) {
    MESH* const mesh = session.context.mesh;
    // A mesh attribute that arrives with no current mesh is dropped without a warning.
    if (mesh == nullptr) {
        return;
    }
    const std::string& keyword = line.keyword;
    TokenCursor& cursor = line.cursor;
    // Geometry first: it is nearly every line of a character file.
    if (keyword == "v") {
        const Rgb p = readRgb(cursor);
        mesh->vertices.emplace_back(p.red, p.green, p.blue);
        // The box grows only while the model is collecting one; vertices added at other times
        // leave it unchanged.
        if (session.model.collectingBoundingBox) {
            session.model.boundingBox.widen(narrowToFloat(p.red), narrowToFloat(p.green),
                                            narrowToFloat(p.blue));
        }
    } else if (keyword == "f") {
        readFace(*mesh, line);
    } else if (keyword == "vn") {
        const Rgb n = readRgb(cursor);
        mesh->normals.emplace_back(n.red, n.green, n.blue);
    } else if (keyword == "vt") {
        const double u = cursor.nextNumber();
        const double v = cursor.nextNumber();
        mesh->textureCoordinates.push_back({u, v});
    } else if (keyword == "vc") {
        cursor.nextInt();  // the vertex it belongs to; colours go in file order
        const Rgb c = readRgb(cursor);
        const double alpha = cursor.nextNumber();
        mesh->vertexColors.push_back({c.red, c.green, c.blue, alpha});
    } else if (keyword == "transparencyR:") {
        // "transparencyR:" and "alphaGain:" both fill mesh->alpha, the first as one minus the
        // value, so whichever line comes later wins.
        readBakedCurve(session, line, CurveConversion::oneMinus, mesh->alpha);
    } else if (keyword == "alphaGain:") {
        readBakedCurve(session, line, CurveConversion::plain, mesh->alpha);
    } else if (keyword == "alphaOffset:") {
        readBakedCurve(session, line, CurveConversion::plain, mesh->alphaOffset);
    } else if (keyword == "colorR:") {
        readBakedCurve(session, line, CurveConversion::plain, mesh->colorRed);
    } else if (keyword == "colorG:") {
        readBakedCurve(session, line, CurveConversion::plain, mesh->colorGreen);
    } else if (keyword == "colorB:") {
        readBakedCurve(session, line, CurveConversion::plain, mesh->colorBlue);
    } else if (keyword == "diffuse:") {
        readBakedCurve(session, line, CurveConversion::plain, mesh->diffuse);
    } else if (keyword == "visibility:") {
        // Unlike the material curves, visibility is not baked.
        mesh->visibility = readLineCurve(session, line, CurveConversion::plain);
    } else if (keyword == "action:") {
        mesh->actionName = cursor.nextWord();
    } else if (keyword == "picking:") {
        mesh->pickingName = cursor.nextWord();
        // A picking mesh is also hidden from display.
        mesh->shown = false;
    } else if (keyword == "edgeLevel:") {
        mesh->edgeLevel = cursor.nextNumber();
    } else if (keyword == "doubleSided:") {
        mesh->doubleSided = cursor.nextInt();
    } else if (keyword == "incandescence") {
        setOpaqueColor(mesh->incandescence, readRgb(cursor));
    } else if (keyword == "ambientColor") {
        setOpaqueColor(mesh->ambientColor, readRgb(cursor));
    } else if (keyword == "cosinePower") {
        mesh->cosinePower = narrowToFloat(cursor.nextNumber());
    } else if (keyword == "specularColor") {
        setOpaqueColor(mesh->specularColor, readRgb(cursor));
    } else if (keyword == "color") {
        setOpaqueColor(mesh->color, readRgb(cursor));
    } else if (keyword == "texture") {
        // Every mention gets its own entry, also a repeated file name.
        mesh->textureName = cursor.nextWord();
        // addTextureName returns the position of the newly added name, and the mesh refers to it
        // by that index.
        mesh->textureIndex = session.model.addTextureName(mesh->textureName);
        // A textured mesh is not tinted: white, alpha as it was.
        mesh->color[0] = 1.0f;
        mesh->color[1] = 1.0f;
        mesh->color[2] = 1.0f;
    } else if (keyword == "tex-filter") {
        mesh->textureFilter = cursor.nextInt();
    } else {
        // "shader" and unknown keywords fall through here too.
        readTransformCurve(session, line, *mesh);
    }
}

double limitDegrees(TokenCursor& cursor) {
    // Joint rotation limits are written in radians and stored in degrees; indices 0, 1 and 2 are
    // x, y and z.
    return radiansToDegrees(cursor.nextNumber());
}

void applyJointAttribute(LoadSession& session, const AttributeLine& line) {
    JOINT* const joint = session.context.joint;
    if (joint == nullptr) {
        return;
    }
    const std::string& keyword = line.keyword;
    TokenCursor& cursor = line.cursor;
    if (keyword == "translation") {
        const Rgb t = readRgb(cursor);
        // The fourth component is fixed at 1.0; only three numbers are read.
        joint->translation = {t.red, t.green, t.blue, 1.0};
    } else if (keyword == "jointOrientation") {
        const Rgb o = readRgb(cursor);
        joint->jointOrientation = {o.red, o.green, o.blue, 1.0};
    } else if (keyword == "scaleX:") {
        joint->scaleX = readLineCurve(session, line, CurveConversion::plain);
    } else if (keyword == "scaleY:") {
        joint->scaleY = readLineCurve(session, line, CurveConversion::plain);
    } else if (keyword == "scaleZ:") {
        joint->scaleZ = readLineCurve(session, line, CurveConversion::plain);
    } else if (keyword == "limit-rotate-min-x:") {
        joint->limitRotateMin[0] = limitDegrees(cursor);
    } else if (keyword == "limit-rotate-max-x:") {
        joint->limitRotateMax[0] = limitDegrees(cursor);
    } else if (keyword == "limit-rotate-min-y:") {
        joint->limitRotateMin[1] = limitDegrees(cursor);
    } else if (keyword == "limit-rotate-max-y:") {
        joint->limitRotateMax[1] = limitDegrees(cursor);
    } else if (keyword == "limit-rotate-min-z:") {
        joint->limitRotateMin[2] = limitDegrees(cursor);
    } else if (keyword == "limit-rotate-max-z:") {
        joint->limitRotateMax[2] = limitDegrees(cursor);
    } else {
        readTransformCurve(session, line, *joint);
    }
}

void readJointMap(LoadSession& session, const AttributeLine& line) {
    const std::int32_t announced = line.cursor.nextInt();
    // A negative announced count becomes zero columns, while the warning below still quotes the
    // number as written.
    std::int32_t columns = std::max(announced, 0);
    if (columns > session.limits.maxSkinClusterJoints) {
        session.warnings.report(LoadWarning::skinJointsCapped,
                                "a skin cluster names %d joints; only the first %d are used",
                                announced, session.limits.maxSkinClusterJoints);
        columns = session.limits.maxSkinClusterJoints;
    }
    std::vector<std::int32_t>& map = session.context.jointMap;
    // The previous map is discarded, and every column starts on joint 0.
    map.assign(static_cast<std::size_t>(columns), 0);
    for (std::int32_t& entry : map) {
        const std::string name = line.cursor.nextWord();
        if (name.empty()) {
            break;  // the line ends early: the other columns stay on joint 0
        }
        // An unknown joint name also maps to joint 0. For example, "joint 3 hip knee" gives hip's
        // index, knee's index and 0.
        entry = std::max(firstJointIndex(session.model, name), 0);
    }
}

void readSkinWeights(LoadSession& session, const AttributeLine& line) {
    ParseContext& context = session.context;
    // After a "target" line that named no mesh, weight lines are ignored without a warning.
    if (context.skinTarget == -1) {
        return;
    }
    MESH* const target = session.model.meshAt(context.skinTarget);
    const std::int32_t vertexIndex = line.cursor.nextInt();
    // A target that does not resolve to a mesh is treated like a vertex index outside the mesh, so
    // both cases get the same warning.
    VERTEX* const vertex = target != nullptr ? elementAt(target->vertices, vertexIndex) : nullptr;
    if (vertex == nullptr) {
        session.warnings.report(LoadWarning::weightVertexOutside,
                                "skin weights for vertex %d, which mesh %d does not have; ignored",
                                vertexIndex, context.skinTarget);
        return;
    }
    // The keyword, the vertex index and the line end are not weights. For example, "weight 7 0.5
    // 0.5" gives 5 − 3 = 2 numbers.
    const auto numbers = static_cast<std::size_t>(std::max(line.fieldCount - 3, 0));
    if (numbers > 0 && context.jointMap.empty()) {
        // Nothing to pair the weights with: the vertex keeps what it has.
        session.warnings.report(LoadWarning::weightExtraNumbers,
                                "skin weights before the skin cluster's \"joint\" line; ignored");
        return;
    }
    // Weights pair with the joint map column by column, so numbers beyond its width are never
    // read.
    const std::size_t kept = std::min(numbers, context.jointMap.size());
    if (kept < numbers) {
        session.warnings.report(LoadWarning::weightExtraNumbers,
                                "%zu skin weights for a joint map of %zu; the extra ones are "
                                "ignored",
                                numbers, context.jointMap.size());
    }
    // The budget is session-wide, and a line that needs more than remains is dropped whole. For
    // example, with 3 left, a line keeping 4 is dropped and nothing is subtracted.
    if (static_cast<std::int64_t>(kept) > session.skinWeightsLeft) {
        session.warnings.report(LoadWarning::skinWeightBudgetSpent,
                                "more than %lld skin weights; further weight lines are ignored",
                                static_cast<long long>(session.limits.skinWeightBudget));
        return;
    }
    session.skinWeightsLeft -= static_cast<std::int64_t>(kept);
    // A line with no numbers leaves kept at 0 and so empties the vertex's weights.
    vertex->weights.resize(kept);
    for (std::size_t j = 0; j < kept; ++j) {
        vertex->weights[j].weight = line.cursor.nextNumber();
        vertex->weights[j].jointIndex = context.jointMap[j];
    }
}

void applySkinClusterAttribute(LoadSession& session, const AttributeLine& line) {
    if (line.keyword == "weight") {
        readSkinWeights(session, line);
    } else if (line.keyword == "target") {
        // Later "weight" lines go to this mesh, and a name that finds no mesh stops them.
        session.context.skinTarget = session.model.findMesh(line.cursor.nextWord());
    } else if (line.keyword == "joint") {
        readJointMap(session, line);
    }
}

void applyCameraAttribute(LoadSession& session, const AttributeLine& line) {
    CAMERA* const camera = session.context.camera;
    if (camera == nullptr) {
        return;
    }
    if (line.keyword == "color:") {
        const Rgb c = readRgb(line.cursor);
        // The camera keeps the colour as doubles, unlike the light and material colours, which are
        // narrowed to float.
        camera->color = {c.red, c.green, c.blue};
    } else if (line.keyword == "vfov") {
        camera->verticalFieldOfView = line.cursor.nextNumber();
    } else {
        readTransformCurve(session, line, *camera);
    }
}

void applyLightAttribute(LoadSession& session, const AttributeLine& line) {
    LIGHT* const light = session.context.light;
    if (light == nullptr) {
        return;
    }
    if (line.keyword == "color") {
        const Rgb c = readRgb(line.cursor);
        // For example, "color 1 0.5 0" followed by "intensity 2" gives 2, 1, 0.
        light->color[0] = narrowToFloat(c.red);
        light->color[1] = narrowToFloat(c.green);
        light->color[2] = narrowToFloat(c.blue);
    } else if (line.keyword == "intensity") {
        light->intensity = line.cursor.nextNumber();
        // Scales the colour read so far; a later "color" line is not scaled.
        const float factor = narrowToFloat(light->intensity);
        for (int i = 0; i < 3; ++i) {
            light->color[i] *= factor;
        }
    } else {
        readTransformCurve(session, line, *light);
    }
}

void applyBlendAttribute(LoadSession& session, const AttributeLine& line) {
    CharacterModel& model = session.model;
    MESH*& mesh = session.context.mesh;
    const std::string& keyword = line.keyword;
    if (keyword == "base") {
        // The reference writes through to session.context.mesh, so later blend lines and any later
        // mesh lines act on the base. An unknown base leaves the current mesh in place.
        if (MESH* const base = model.meshAt(model.findMesh(line.cursor.nextWord()))) {
            mesh = base;
        }
    } else if (mesh == nullptr) {
        return;
    } else if (keyword == "envelope:") {
        mesh->envelope = readLineCurve(session, line, CurveConversion::plain);
    } else if (keyword == "target") {
        // The number in front of the target name is read and discarded.
        line.cursor.nextNumber();
        const std::int32_t target = model.findMesh(line.cursor.nextWord());
        if (target >= 0) {
            mesh->blendTargets.push_back(target);
        }
    } else if (keyword == "weight:") {
        // Weight curves are appended in file order, in a list kept apart from blendTargets; a
        // target line that named no mesh adds nothing to that list.
        mesh->blendWeights.push_back(readLineCurve(session, line, CurveConversion::plain));
    }
}

void storePixel(LoadSession& session, TEXTURE& texture, std::int32_t value, std::size_t& dropped) {
    std::int32_t& next = session.context.nextPixel;
    // nextPixel runs on across rows of the same texture. A value that does not fit is counted as
    // dropped, and the position does not advance.
    if (next >= 0 && static_cast<std::size_t>(next) < texture.pixels.size()) {
        texture.pixels[static_cast<std::size_t>(next)] = static_cast<std::uint32_t>(value);
        ++next;
    } else {
        ++dropped;
    }
}

void applyPixelRow(LoadSession& session, const AttributeLine& line) {
    TEXTURE* const texture = session.context.texture;
    if (texture == nullptr) {
        return;
    }
    // The first word is a pixel too; a row holds field count - 1 values.
    const int values = line.fieldCount - 1;
    std::size_t dropped = 0;
    for (int i = 0; i < values; ++i) {
        const std::int32_t value =
            i == 0 ? truncateToInt32(leadingNumber(line.keyword)) : line.cursor.nextInt();
        storePixel(session, *texture, value, dropped);
    }
    if (dropped > 0) {
        // At most one warning is given per row, and it does not say how many values were dropped.
        session.warnings.report(LoadWarning::pixelsBeyondTexture,
                                "texture \"%s\" of %d x %d has more pixel values than pixels; the "
                                "rest are dropped",
                                texture->name.c_str(), texture->width, texture->height);
    }
}

void defineAction(LoadSession& session, const AttributeLine& line) {
    TokenCursor& cursor = line.cursor;
    std::string name = cursor.nextWord();
    const std::int32_t start = cursor.nextInt();
    const std::int32_t end = cursor.nextInt();
    const std::int32_t flag = cursor.nextInt();
    std::string cameraName = cursor.nextWord();
    const std::string numberWord = cursor.nextWord();
    // The word between the number word and the sound file is skipped.
    cursor.nextWord();
    std::string soundFile = cursor.nextWord();

    // The number follows a four-byte prefix such as "anim".
    const std::int32_t number =
        numberWord.size() > 4 ? leadingInteger(std::string_view(numberWord).substr(4)) : 0;
    // For example, "anim12" gives 12. A number word of four bytes or fewer gives 0, and
    // out-of-range numbers drop the whole line.
    if (number < 0 || number > 999 ||
        static_cast<std::size_t>(number) >= session.animation.actions.size()) {
        return;
    }
    // The sound is appended only after the number is accepted, and each accepted line takes a new
    // slot even when the file name repeats.
    const std::int32_t slot = appendSound(session, soundFile);
    ActionRecord& action = session.animation.actions[static_cast<std::size_t>(number)];
    action.number = number;
    action.name = std::move(name);
    action.startFrame = start;
    action.endFrame = end;
    // Any nonzero flag is stored as true. A later line with the same number overwrites the whole
    // record.
    action.flag = flag != 0;
    action.cameraName = std::move(cameraName);
    action.soundFile = std::move(soundFile);
    action.soundSlot = slot;
}

void applyAnimationSetAttribute(LoadSession& session, const AttributeLine& line) {
    if (line.keyword == "anim") {
        defineAction(session, line);
    }
}

void applyEquipmentAttribute(LoadSession& session, const AttributeLine& line) {
    EquipmentCategory* const category = session.context.category;
    if (category == nullptr) {
        return;
    }
    const std::string& keyword = line.keyword;
    TokenCursor& cursor = line.cursor;
    if (keyword == "select") {
        const std::string rule = cursor.nextWord();
        // A rule word other than these three leaves the previous rule in place.
        if (rule == "multi") {
            category->selectionRule = SelectionRule::multi;
        } else if (rule == "single") {
            category->selectionRule = SelectionRule::single;
        } else if (rule == "exclusive") {
            category->selectionRule = SelectionRule::exclusive;
        }
    } else if (keyword == "default") {
        // Every remaining word on the line is added to the category's default selection.
        for (std::string item = cursor.nextWord(); !item.empty(); item = cursor.nextWord()) {
            category->selected.insert(std::move(item));
        }
    } else if (keyword == "group") {
        std::string name = cursor.nextWord();
        if (name.empty()) {
            return;
        }
        // The item is attached to whichever category is open, which is the group itself or a
        // nested "category-start" category.
        auto item = std::make_unique<EquipmentItem>(std::move(name), category);
        for (std::string mesh = cursor.nextWord(); !mesh.empty(); mesh = cursor.nextWord()) {
            item->meshNames.insert(std::move(mesh));
        }
        category->addChild(std::move(item));
    } else if (keyword == "category-start") {
        std::string name = cursor.nextWord();
        if (name.empty()) {
            return;
        }
        auto child = std::make_unique<EquipmentCategory>(std::move(name), category);
        EquipmentCategory* const nested = child.get();
        category->addChild(std::move(child));
        // Later equipment lines go into the nested category until its "category-end" line.
        session.context.category = nested;
    } else if (keyword == "category-end") {
        // Only the root has no parent, so a surplus "category-end" warns and the open category
        // stays at the group.
        if (category->parent != nullptr) {
            session.context.category = category->parent;
        } else {
            session.warnings.report(LoadWarning::categoryEndAtRoot,
                                    "\"category-end\" without an open category; it stays at the "
                                    "group \"%s\"",
                                    category->name.c_str());
        }
    }
}

}  // namespace

std::int32_t appendSound(LoadSession& session, const std::string& name) {
    const std::int32_t position = session.sounds.append(name);
    // SoundList positions keep counting past the stored names, so only the call that lands exactly
    // on kSoundSlotCount warns.
    if (position == kSoundSlotCount) {
        session.warnings.report(LoadWarning::soundListFull,
                                "more than %d sounds; sound %d and the ones after it are not "
                                "loaded",
                                kSoundSlotCount, position);
    }
    return position;
}

void applyNodeAttribute(LoadSession& session, const AttributeLine& line) {
    switch (session.state) {
        case ParseState::mesh:
            applyMeshAttribute(session, line);
            break;
        case ParseState::joint:
            applyJointAttribute(session, line);
            break;
        case ParseState::skinCluster:
            applySkinClusterAttribute(session, line);
            break;
        case ParseState::camera:
            applyCameraAttribute(session, line);
            break;
        case ParseState::textureData:
            applyPixelRow(session, line);
            break;
        case ParseState::animationSet:
            applyAnimationSetAttribute(session, line);
            break;
        case ParseState::light:
            applyLightAttribute(session, line);
            break;
        case ParseState::blend:
            applyBlendAttribute(session, line);
            break;
        case ParseState::equipmentGroup:
            applyEquipmentAttribute(session, line);
            break;
        // With no section open, attribute lines have no effect.
        case ParseState::none:
            break;
    }
}

}  // namespace plimbo
