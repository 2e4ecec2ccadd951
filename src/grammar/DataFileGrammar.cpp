/*
 * Interprets a character data file line by line into the viewer's model, view and animation
 * settings. interpretLine drops the current nodes on any unindented line outside pixel rows, then
 * tries global keys ending in a colon, then section lines matched by prefix, and otherwise hands
 * the line to the attribute rules of the current section. Section lines create meshes, joints,
 * cameras, textures, lights and equipment groups, and set the parse state and the context pointers
 * that the following indented lines fill. finishLoad drops an equipment group left open and runs
 * the load's finishing pass.
 */
#include "grammar/DataFileGrammar.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "data/DataFileReader.h"
#include "grammar/LoadFinalisation.h"
#include "grammar/NodeAttributes.h"

namespace plimbo {

namespace {

// The name that makes a mesh the bounding-box mesh.
constexpr std::string_view kBoundingBoxMesh = "BBX";
// The parent word of a mesh without parent.
constexpr std::string_view kWorld = "World";

std::int32_t lastIndexByName(const auto& list, std::string_view name) {
    // Searching from the end makes the most recently added of several entries with the same name
    // win; e.g. meshes A, B, A looked up as A give 2, and an absent name gives -1.
    for (std::size_t i = list.size(); i-- > 0;) {
        if (list[i]->name == name) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

// A mesh's lines follow its section line; reserving for them spares the
// lists their repeated growth on large meshes.
void reserveLists(MESH& mesh, const DataFileReader& reader) {
    const DataFileReader::IndentedLines lines = reader.countIndentedLinesAhead();
    mesh.vertices.reserve(lines.vertices);
    mesh.normals.reserve(lines.normals);
    mesh.textureCoordinates.reserve(lines.textureCoordinates);
    mesh.faces.reserve(lines.faces);
}

std::int32_t lightKind(std::string_view type) {
    // Any other type word, the empty one included, becomes kOther.
    if (type == "ambient") {
        return LIGHT::kAmbient;
    }
    if (type == "point") {
        return LIGHT::kPoint;
    }
    if (type == "directional") {
        return LIGHT::kDirectional;
    }
    return LIGHT::kOther;
}

}  // namespace

DataFileGrammar::DataFileGrammar(PlimboViewerIF& viewer, platform::MessageBoxService& messageBox,
                                 std::vector<std::string> messageTables, const LoadLimits& limits,
                                 std::FILE* diagnostics)
    : messageBox_(messageBox), session_(viewer, std::move(messageTables), limits, diagnostics) {}

void DataFileGrammar::interpretLine(DataFileReader& reader, const std::string& keyword,
                                    int fieldCount) {
    // Warnings raised while this line is handled refer to the reader's current line; finishLoad
    // detaches the reader again.
    session_.warnings.setLineSource(&reader);
    const std::string_view line = reader.lineContent();
    // Indented lines (a blank, not a tab) belong to the current node; pixel
    // rows need no indentation.
    if (session_.state != ParseState::textureData && (line.empty() || line.front() != ' ')) {
        session_.context.dropCurrentNodes();
    }
    TokenCursor& cursor = reader.cursor();
    // Global keys are tried first, then section lines, and only then node attributes, so a global
    // key never reaches the attribute rules.
    if (applyGlobalKey(keyword, cursor)) {
        return;
    }
    if (applySectionKeyword(reader, cursor, fieldCount)) {
        return;
    }
    const ViewControl& view = session_.viewer.viewControl();
    // The attribute rules get the view's current frame range, which an earlier "time:" line may
    // have set.
    applyNodeAttribute(session_, {keyword, cursor, fieldCount, view.startFrame, view.endFrame});
}

void DataFileGrammar::setTimeline(std::int32_t first, std::int32_t last) {
    const std::int32_t bound = session_.limits.maxTimelineFrame;
    // Example: with a bound of 1000, "time:" -5 2000 becomes -5 1000 and is reported once.
    const std::int32_t clampedFirst = std::clamp(first, -bound, bound);
    const std::int32_t clampedLast = std::clamp(last, -bound, bound);
    if (clampedFirst != first || clampedLast != last) {
        session_.warnings.report(LoadWarning::timelineClamped,
                                 "\"time:\" %d %d is beyond +/-%d frames; %d %d is used", first,
                                 last, bound, clampedFirst, clampedLast);
    }
    ViewControl& view = session_.viewer.viewControl();
    // The animation manager and the view always receive the same clamped range.
    session_.animation.startFrame = clampedFirst;
    session_.animation.endFrame = clampedLast;
    view.startFrame = clampedFirst;
    view.endFrame = clampedLast;
}

bool DataFileGrammar::applyGlobalKey(const std::string& keyword, TokenCursor& cursor) {
    // Every global key ends in a colon; most lines are not global keys.
    // Their integers are numbers truncated toward zero, saturating.
    if (keyword.empty() || keyword.back() != ':') {
        return false;
    }
    PlimboViewerIF& viewer = session_.viewer;
    AnimationManager& animation = session_.animation;
    if (keyword == "time:") {
        // The values are read into locals because the order in which function arguments are
        // evaluated is unspecified, and the tokens must be taken in order; the later keys do the
        // same.
        const std::int32_t first = cursor.nextSaturatedInt();
        const std::int32_t last = cursor.nextSaturatedInt();
        setTimeline(first, last);
    } else if (keyword == "windowsize:") {
        const std::int32_t width = cursor.nextSaturatedInt();
        const std::int32_t height = cursor.nextSaturatedInt();
        const std::int32_t side = session_.limits.maxWindowSide;
        // Both sides must be valid, so 800 x 0 is refused whole and the window keeps both of its
        // old sides.
        if (width <= 0 || height <= 0 || width > side || height > side) {
            session_.warnings.report(LoadWarning::windowSizeRefused,
                                     "\"windowsize:\" %d x %d is outside 1..%d; the window keeps "
                                     "its size",
                                     width, height, side);
        } else {
            viewer.displayGeometry().windowWidth = width;
            viewer.displayGeometry().windowHeight = height;
        }
    } else if (keyword == "startupmode:") {
        const std::int32_t playing = cursor.nextSaturatedInt();
        const std::int32_t topMost = cursor.nextSaturatedInt();
        // Only a value of 1 or more starts playback; zero and negative values stop it.
        viewer.viewControl().playing = playing >= 1;
        // Overrides the stored choice, which has been read by now.
        viewer.settings().topMost = topMost != 0;
    } else if (keyword == "region:") {
        // The region word is consumed and ignored.
        cursor.nextWord();
    } else if (keyword == "randomAction:") {
        const std::int32_t maximum = cursor.nextSaturatedInt();
        const std::int32_t time = cursor.nextSaturatedInt();
        const std::int32_t jitter = cursor.nextSaturatedInt();
        // The three values are stored as read, with no range check.
        animation.randomMax = maximum;
        animation.randomTime = time;
        animation.randomJitter = jitter;
    } else if (keyword == "randomMessage:") {
        // These two wrap like every nextInt of the attributes.
        const std::int32_t minimum = cursor.nextInt();
        const std::int32_t maximum = cursor.nextInt();
        animation.messageMin = minimum;
        animation.messageMax = maximum;
    } else if (keyword == "rss:") {
        viewer.setFeedUrl(cursor.nextWord());
    } else if (keyword == "fullscreen:") {
        // Any non-zero number, negative included, turns fullscreen on.
        viewer.viewControl().fullscreen = cursor.nextNumber() != 0.0;
    } else if (keyword == "playsound:") {
        session_.context.lastSoundName = cursor.nextWord();
        appendSound(session_, session_.context.lastSoundName);
    } else {
        // A colon-ending keyword that is not listed here goes on to the section and attribute
        // handling.
        return false;
    }
    return true;
}

bool DataFileGrammar::applySectionKeyword(const DataFileReader& reader, TokenCursor& cursor,
                                          int fieldCount) {
    const std::string_view line = reader.lineContent();
    // Matched by prefix on the raw line, so only unindented lines qualify;
    // "skincluster" is known by its first eight bytes.
    if (line.empty() || line.front() == ' ') {
        return false;
    }
    CharacterModel& model = session_.model;
    ParseContext& context = session_.context;
    // Only the prefix is tested, so a line such as "meshes" also starts a mesh.
    if (line.starts_with("mesh")) {
        auto created = std::make_unique<MESH>(cursor.nextWord());
        MESH* const mesh = created.get();
        // A mesh named BBX is hidden and flagged, and any other mesh switches
        // collectingBoundingBox off again.
        const bool boundingBox = mesh->name == kBoundingBoxMesh;
        if (boundingBox) {
            mesh->shown = false;
            mesh->isBoundingBox = true;
        }
        model.collectingBoundingBox = boundingBox;
        model.addMesh(std::move(created));
        // The last match, the new mesh itself included.
        const std::string parent = cursor.nextWord();
        // "World" gives -1, and so does a parent name that no mesh has.
        mesh->parentIndex = parent == kWorld ? -1 : lastIndexByName(model.meshes, parent);
        // The space is reserved before any vertex line arrives, using counts the reader takes
        // ahead of its position.
        reserveLists(*mesh, reader);
        context.mesh = mesh;
        session_.state = ParseState::mesh;
    } else if (line.starts_with("blend")) {
        // The blend line's word and number are consumed and discarded.
        cursor.nextWord();
        cursor.nextNumber();
        session_.state = ParseState::blend;
    } else if (line.starts_with("joint")) {
        auto created = std::make_unique<JOINT>(cursor.nextWord());
        JOINT* const joint = created.get();
        model.addJoint(std::move(created));
        // The parent is read only when the line has at least three fields; otherwise parentIndex
        // keeps whatever the JOINT constructor gave it.
        if (fieldCount >= 3) {
            joint->parentIndex = lastIndexByName(model.joints, cursor.nextWord());
        }
        context.joint = joint;
        session_.state = ParseState::joint;
    } else if (line.starts_with("skinclus")) {
        cursor.nextWord();
        session_.state = ParseState::skinCluster;
    } else if (line.starts_with("camera")) {
        auto created = std::make_unique<CAMERA>(cursor.nextWord());
        context.camera = created.get();
        model.addCamera(std::move(created));
        session_.state = ParseState::camera;
    } else if (line.starts_with("texture-end")) {
        session_.state = ParseState::none;
    } else if (line.starts_with("texture-data")) {
        const std::int32_t width = cursor.nextInt();
        const std::int32_t height = cursor.nextInt();
        auto created = std::make_unique<TEXTURE>(cursor.nextWord());
        // The product is taken in 64 bits so that, e.g., 100000 x 100000 does not overflow; a
        // negative product passes this check and is left to allocatePixels.
        const std::int64_t pixels = std::int64_t{width} * height;
        // The context is reset first, so the rows of a refused texture find no texture and are
        // skipped.
        context.texture = nullptr;
        context.nextPixel = 0;
        if (pixels > session_.pixelsLeft) {
            session_.warnings.report(LoadWarning::textureRefused,
                                     "texture \"%s\" of %d x %d passes the %lld pixels a file may "
                                     "embed; its rows are skipped",
                                     created->name.c_str(), width, height,
                                     static_cast<long long>(session_.limits.pixelBudget));
        } else if (!created->allocatePixels(width, height)) {
            session_.warnings.report(LoadWarning::textureRefused,
                                     "texture \"%s\" cannot be %d x %d pixels; its rows are "
                                     "skipped",
                                     created->name.c_str(), width, height);
        } else {
            // The pixel budget is charged only for textures that were allocated.
            session_.pixelsLeft -= pixels;
            context.texture = created.get();
            model.addTexture(std::move(created));
        }
        // The state becomes textureData even for a refused texture, so its pixel rows are still
        // consumed as rows.
        session_.state = ParseState::textureData;
    } else if (line.starts_with("animation-set")) {
        session_.state = ParseState::animationSet;
    } else if (line.starts_with("light")) {
        // The first word is the light type and the second its name; the name is assigned after
        // construction.
        const std::string type = cursor.nextWord();
        auto created = std::make_unique<LIGHT>(type);
        created->kind = lightKind(type);
        created->name = cursor.nextWord();
        context.light = created.get();
        model.addLight(std::move(created));
        session_.state = ParseState::light;
    } else if (line.starts_with("equipment-group-start")) {
        // A second start line while a group is open discards the earlier group with a warning.
        if (context.equipmentGroup != nullptr) {
            session_.warnings.report(LoadWarning::equipmentGroupUnended,
                                     "equipment group \"%s\" has no end line; it is dropped",
                                     context.equipmentGroup->name.c_str());
        }
        context.equipmentGroup = std::make_unique<EquipmentCategory>(cursor.nextWord(), nullptr);
        context.category = context.equipmentGroup.get();
        session_.state = ParseState::equipmentGroup;
    } else if (line.starts_with("equipment-group-end")) {
        // A stray end line would otherwise throw away the equipment of an
        // earlier load.
        if (context.equipmentGroup != nullptr) {
            // The finished group replaces the model's whole equipment tree.
            model.equipmentRoot = std::move(context.equipmentGroup);
        } else {
            session_.warnings.report(LoadWarning::equipmentEndWithoutGroup,
                                     "\"equipment-group-end\" without a group; the equipment "
                                     "stays as it was");
        }
        // The category is cleared in both branches, so later lines can no longer add items to it.
        context.category = nullptr;
        session_.state = ParseState::none;
    } else {
        return false;
    }
    return true;
}

void DataFileGrammar::finishLoad(DataFileReader&) {
    // The finishing pass runs after the last line, so its warnings no longer refer to the reader.
    session_.warnings.setLineSource(nullptr);
    // A group still open at the end of the file is dropped, the same way a repeated start line
    // drops one.
    if (session_.context.equipmentGroup != nullptr) {
        session_.warnings.report(LoadWarning::equipmentGroupUnended,
                                 "equipment group \"%s\" has no end line; it is dropped",
                                 session_.context.equipmentGroup->name.c_str());
        session_.context.category = nullptr;
        session_.context.equipmentGroup.reset();
    }
    // The finishing pass runs on every completed load, including one where an open group was just
    // dropped.
    finaliseLoad(session_, messageBox_);
}

}  // namespace plimbo
