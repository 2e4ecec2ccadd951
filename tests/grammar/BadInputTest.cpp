// Data files outside the format: each gets a defined result, a warning where
// a user would want one, no read outside a list and no unbounded allocation,
// and what earlier loads built stays as it was.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "LoadHarness.h"
#include "data/DataFileScrambler.h"

namespace plimbo {
namespace {

using testing::LoadHarness;

// A substring search, so tests match a phrase of a warning, not the whole message.
bool mentions(const std::string& warnings, const std::string& text) {
    return warnings.find(text) != std::string::npos;
}

// Concatenates `line` `times` times; zero or fewer gives an empty string.
std::string repeat(const std::string& line, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += line;
    }
    return text;
}

// Vertices 0 and 1 and joints a and b; vertex 2 lies outside the mesh.
constexpr const char* kTwoVertexMesh =
    "mesh body World\n"
    " v 0 0 0\n"
    " v 1 0 0\n"
    "joint a\n"
    "joint b\n";

TEST(BadInput, SkinWeightLinesOutsideTheMapOrTheMesh) {
    LoadHarness h;
    h.load(std::string(kTwoVertexMesh) +
           "skincluster s\n"
           " weight 0 1\n"
           " joint 2 a b\n"
           " weight 1 0.5 0.25 0.125 7\n"
           " weight 2 1 0\n"
           " weight -1 1 0\n");
    EXPECT_TRUE(h.mesh(0).vertices[0].weights.empty()) << "no joint map yet: nothing to pair with";
    const auto& weights = h.mesh(0).vertices[1].weights;
    ASSERT_EQ(weights.size(), 2u) << "the extra numbers are ignored";
    EXPECT_EQ(weights[1].weight, 0.25);
    EXPECT_EQ(weights[1].jointIndex, 1);
    EXPECT_TRUE(mentions(h.warnings, "line 7: skin weights before the skin cluster's \"joint\""))
        << h.warnings;
    EXPECT_TRUE(mentions(h.warnings, "line 10: skin weights for vertex 2, which mesh 0 does not"))
        << h.warnings;
    // Warnings past the ones shown are folded into a single count line.
    EXPECT_TRUE(mentions(h.warnings, "2 more warnings like the ones above"))
        << "the extra numbers of line 9 and vertex -1 of line 11: " << h.warnings;
}

TEST(BadInput, FaceIndicesOutsideTheirListsAreKeptButNotFollowed) {
    LoadHarness h;
    h.load(std::string(kTwoVertexMesh) +
           " \n"
           "mesh body2 World\n"
           " v 0 0 0\n"
           " vn 0 0 1\n"
           " f 9/9/9 -3/1/-5 0/0/0 1/1/2147483647 99999999999//1\n"
           "skincluster s\n"
           " target body2\n"
           " joint 1 a\n"
           " weight 0 1\n");
    const FACE& face = h.mesh(1).faces.at(0);
    // Indices are stored one below the file's: 9 becomes 8, -3 becomes -4, 0 becomes -1 and 1
    // becomes 0; 99999999999 is clamped to the int32 maximum before the step down.
    EXPECT_EQ(face.vertexIndices, (std::vector<std::int32_t>{
                                      8, -4, -1, 0, std::numeric_limits<std::int32_t>::max() - 1}));
    EXPECT_EQ(face.normalIndices.at(3), std::numeric_limits<std::int32_t>::max() - 1);
    // body2 has one vertex and one normal, and no corner names index 0 for both.
    EXPECT_TRUE(h.mesh(1).normals[0].weights.empty()) << "no corner pairs a real vertex and normal";
    // The warning gives the file's own index, 9, and the vertex count, 1.
    EXPECT_TRUE(mentions(h.warnings, "a face of mesh \"body2\" names vertex 9 of 1")) << h.warnings;
}

TEST(BadInput, PixelValuesBeyondTheTextureAreDropped) {
    LoadHarness h;
    h.load(
        "texture-data 2 1 t\n"
        "1 2 3\n"
        "4\n"
        "texture-end\n");
    const TEXTURE& texture = *h.model().textures.at(0);
    // A 2 x 1 texture holds two pixels, so 3 and 4 are dropped.
    EXPECT_EQ(texture.pixels, (std::vector<std::uint32_t>{1, 2}));
    EXPECT_TRUE(mentions(h.warnings, "line 2: texture \"t\" of 2 x 1 has more pixel values"))
        << h.warnings;
}

TEST(BadInput, TextureSizesThatCannotBeAllocatedSkipTheSection) {
    // Too large, negative, zero-sided, and beyond the int range: each one skips the section.
    const char* sizes[] = {"100000 100000", "-2 -2", "-4 3", "0 5", "8192 8192", "4294967295 1"};
    for (const char* size : sizes) {
        LoadHarness h;
        h.load(std::string("texture-data ") + size +
               " big\n"
               "1 2 3 4\n"
               "texture-end\n"
               "mesh after World\n"
               " v 1 2 3\n");
        EXPECT_TRUE(h.model().textures.empty()) << size;
        EXPECT_TRUE(mentions(h.warnings, "texture \"big\"")) << size << ": " << h.warnings;
        // The mesh after texture-end still loads, so reading picks up again after the skipped
        // section.
        ASSERT_EQ(h.model().meshes.size(), 1u) << size;
        EXPECT_EQ(h.mesh(0).vertices.size(), 1u) << size;
    }
}

TEST(BadInput, EmbeddedPixelsShareOneBudgetPerLoad) {
    LoadLimits limits;
    limits.pixelBudget = 10;
    LoadHarness h;
    h.load("texture-data 2 2 a\ntexture-data 3 2 b\ntexture-data 1 1 c\n", DataFileMode::Plain, {},
           limits);
    ASSERT_EQ(h.model().textures.size(), 2u);
    EXPECT_EQ(h.model().textures[0]->name, "a");
    EXPECT_EQ(h.model().textures[1]->name, "b");
    // a takes 4 pixels and b takes 6, which reaches the budget of 10 exactly; c's single pixel
    // would pass it, so c is refused.
    EXPECT_TRUE(mentions(h.warnings, "passes the 10 pixels")) << h.warnings;
}

TEST(BadInput, CategoryEndAtTheRootStaysAtTheRoot) {
    LoadHarness h;
    h.load(
        "equipment-group-start outfit\n"
        " category-end\n"
        " category-end\n"
        " group cap cap\n"
        "equipment-group-end\n");
    ASSERT_NE(h.model().equipmentRoot, nullptr);
    // The extra category-end leaves the group at the root, where "cap" lands.
    ASSERT_EQ(h.model().equipmentRoot->numEquipments(), 1u);
    EXPECT_EQ(h.model().equipmentRoot->child(0)->name, "cap");
    EXPECT_TRUE(mentions(h.warnings, "line 2: \"category-end\" without an open category"))
        << h.warnings;
}

TEST(BadInput, EquipmentLinesWithoutAGroupLeaveTheEquipmentAlone) {
    LoadHarness h;
    h.load("equipment-group-start kept\n group a a\nequipment-group-end\n");
    // Every line of the second load lacks a proper group start or end, so the first load's root
    // survives.
    h.load(
        "group stray stray\n"
        "equipment-group-end\n"
        "equipment-group-start unended\n"
        " group b b\n");
    ASSERT_NE(h.model().equipmentRoot, nullptr);
    EXPECT_EQ(h.model().equipmentRoot->name, "kept");
    EXPECT_TRUE(mentions(h.warnings, "\"equipment-group-end\" without a group")) << h.warnings;
    EXPECT_TRUE(mentions(h.warnings, "group \"unended\" has no end line")) << h.warnings;
}

TEST(BadInput, ZeroOrNoScaleAtTheStartFrameDropsTheCurve) {
    LoadHarness h;
    h.load(
        "time: 1 30\n"
        "joint a\n"
        " scaleX: 1 1 0 0 0 0 0\n"
        " scaleY: 2 1 1 10 0 0 0 0 0 0 0 0 0\n"
        " scaleZ: 1 1 nan 0 0 0 0\n");
    const JOINT& joint = h.joint(0);
    // Its value at start frame 1 is 0.
    EXPECT_EQ(joint.scaleX, nullptr);
    EXPECT_NE(joint.scaleY, nullptr) << "0 at a later frame is a real animation";
    // A NaN at the start frame counts as no scale.
    EXPECT_EQ(joint.scaleZ, nullptr);
    EXPECT_TRUE(mentions(h.warnings, "joint \"a\": scaleX is 0 at the start frame 1"))
        << h.warnings;
}

TEST(BadInput, BlendTargetsTheDeformationCouldNotFollowAreDropped) {
    LoadHarness h;
    h.load(
        "mesh base World\n v 0 0 0\n v 1 0 0\n"
        "mesh small World\n v 0 1 0\n"
        "mesh good World\n v 0 1 0\n v 1 1 0\n v 2 2 2\n"
        "mesh late World\n v 0 2 0\n v 1 2 0\n"
        "blend b 0\n"
        " base base\n"
        " target 0 small\n"
        " weight: 1 1 0.1 0 0 0 0\n"
        " target 0 good\n"
        " weight: 1 1 0.2 0 0 0 0\n"
        " target 0 late\n");
    const MESH& base = h.mesh(0);
    // Only "good" (mesh 2) is kept: "small" has 1 vertex for the base's 2, and "late" has no
    // weight curve.
    EXPECT_EQ(base.blendTargets, (std::vector<std::int32_t>{2}));
    ASSERT_EQ(base.blendWeights.size(), 1u);
    EXPECT_EQ(base.blendWeights[0]->keyValues[0], 0.2) << "the kept target keeps its own weight";
    EXPECT_TRUE(mentions(h.warnings, "blend target 0 of mesh \"base\" (mesh 1, 1 vertices for 2)"))
        << h.warnings;
    EXPECT_TRUE(mentions(h.warnings, "1 more warnings")) << "the target without a weight curve";
}

TEST(BadInput, AHugeFrameRangeIsClampedSoBakingStaysBounded) {
    LoadHarness h;
    h.load(
        "time: 1 99999999999\n"
        "joint a\n"
        " rotateX: 2 0 0 1000000 1 0 0 0 0 0 0 0 0\n");
    // 99999999999 is clamped to 2147483647, then to 108000 frames.
    EXPECT_EQ(h.viewer.view.endFrame, 108000);
    EXPECT_EQ(h.viewer.animation.endFrame, 108000);
    // One entry for each frame from 0 to 108000.
    EXPECT_EQ(h.joint(0).rotateX->bakedValues.size(), 108001u);
    EXPECT_TRUE(mentions(h.warnings, "line 1: \"time:\" 1 2147483647 is beyond +/-108000 frames"))
        << h.warnings;

    LoadHarness negative;
    negative.load("time: 5 -3\njoint a\n translateX: 1 1 2 0 0 0 0\n rotateX: 1 1 2 0 0 0 0\n");
    // A last frame below 0 leaves the curves unbaked.
    EXPECT_TRUE(negative.joint(0).translateX->bakedValues.empty());
    EXPECT_EQ(negative.joint(0).translateX->evaluate(1), 2.0) << "evaluated from its keys";
    EXPECT_TRUE(mentions(negative.warnings, "the last frame -3 is below 0")) << negative.warnings;
}

TEST(BadInput, CurvesPastTheBakeBudgetStayUnbaked) {
    LoadLimits limits;
    limits.bakedEntryBudget = 25;
    LoadHarness h;
    h.load(
        "time: 0 9\n"
        "joint a\n"
        " translateX: 1 1 1 0 0 0 0\n"
        " translateY: 1 1 2 0 0 0 0\n"
        " translateZ: 1 1 3 0 0 0 0\n",
        DataFileMode::Plain, {}, limits);
    // Frames 0 to 9 take 10 entries per curve; X and Y use 20 of the 25, and Z would make 30, 5
    // past the budget.
    EXPECT_EQ(h.joint(0).translateX->bakedValues.size(), 10u);
    EXPECT_EQ(h.joint(0).translateY->bakedValues.size(), 10u);
    EXPECT_TRUE(h.joint(0).translateZ->bakedValues.empty());
    // An unbaked curve still evaluates from its keys.
    EXPECT_EQ(h.joint(0).translateZ->evaluate(5), 3.0);
    EXPECT_TRUE(mentions(h.warnings, "would pass 5 entries")) << h.warnings;
}

TEST(BadInput, SoundsBeyondTheHundredSlotsAreCountedNotKept) {
    LoadHarness h;
    testing::TestViewer& viewer = h.viewer;
    testing::FakeMessageBox box;
    DataFileReader reader;
    const std::string text = repeat("playsound: s.wav\n", 120) +
                             "animation-set\n"
                             " anim late 1 2 0 p anim9 x late.wav\n";
    reader.openBuffer(text, DataFileMode::Plain);
    // Built directly rather than through the harness, so the sound session can be inspected.
    DataFileGrammar grammar(viewer, box, {});
    testing::CapturedStream unused;
    readDataFileLines(reader, viewer, grammar);
    EXPECT_EQ(grammar.session().sounds.slotted().size(), 100u);
    // 120 playsound lines plus the animation's own sound make 121, of which only the first 100 get
    // slots.
    EXPECT_EQ(grammar.session().sounds.size(), 121);
    EXPECT_EQ(viewer.animation.actions[9].soundSlot, 120) << "a slot the player will not play";
}

TEST(BadInput, AHugeSkinClusterJointCountIsCapped) {
    LoadHarness h;
    h.load(std::string(kTwoVertexMesh) +
           "skincluster s\n"
           " joint 2000000000 b\n"
           " weight 0 0.5 0.5\n");
    // The count is capped at 1024 joints.
    EXPECT_TRUE(mentions(h.warnings, "names 2000000000 joints; only the first 1024")) << h.warnings;
    const auto& weights = h.mesh(0).vertices[0].weights;
    ASSERT_EQ(weights.size(), 2u);
    EXPECT_EQ(weights[0].jointIndex, 1);
    // Column 0 maps to b, the only name given.
    EXPECT_EQ(weights[1].jointIndex, 0) << "a column without a name maps to joint 0";
}

TEST(BadInput, SkinWeightsShareOneBudgetPerLoad) {
    LoadLimits limits;
    limits.skinWeightBudget = 3;
    LoadHarness h;
    h.load(std::string(kTwoVertexMesh) +
               "skincluster s\n"
               " joint 2 a b\n"
               " weight 0 0.5 0.5\n"
               " weight 1 0.5 0.5\n",
           DataFileMode::Plain, {}, limits);
    EXPECT_EQ(h.mesh(0).vertices[0].weights.size(), 2u);
    EXPECT_TRUE(h.mesh(0).vertices[1].weights.empty());
    // Vertex 0's two weights use 2 of the 3; vertex 1's two would make 4, so the whole line is
    // dropped.
    EXPECT_TRUE(mentions(h.warnings, "more than 3 skin weights")) << h.warnings;
}

TEST(BadInput, WindowSizesOutsideTheScreenRangeAreRefused) {
    for (const char* size : {"0 300", "-200 300", "200 99999"}) {
        LoadHarness h;
        h.load(std::string("windowsize: ") + size + "\n");
        // The default 240 x 320 stays in place after a refused size.
        EXPECT_EQ(h.viewer.geometry.windowWidth, 240) << size;
        EXPECT_EQ(h.viewer.geometry.windowHeight, 320) << size;
        EXPECT_TRUE(mentions(h.warnings, "\"windowsize:\"")) << size;
    }
}

TEST(BadInput, CurvesThatAnnounceMoreKeysThanTheirLineHolds) {
    LoadHarness h;
    h.load("joint a\n translateX: 2000000000 1 5\n");
    ASSERT_NE(h.joint(0).translateX, nullptr);
    // The line holds a single key, so that is all the curve gets.
    EXPECT_EQ(h.joint(0).translateX->keyCount(), 1u);
    EXPECT_TRUE(mentions(h.warnings, "\"translateX:\" announces 1999999999 more keys"))
        << h.warnings;
}

std::string fixture(const char* name) {
    // A missing file gives an empty string.
    std::ifstream in(std::string(PLIMBO_SOURCE_DIR) + "/tests/fixtures/" + name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST(BadInput, AFailedOrCorruptLoadLeavesEarlierLoadsIntact) {
    LoadHarness h;
    h.load(fixture("character.txt"));
    const std::size_t meshes = h.model().meshes.size();
    const Vector4 vertex = h.mesh(1).vertices[2].restPosition;
    const auto weights = h.mesh(1).vertices[2].weights.size();
    const std::string root = h.model().equipmentRoot->name;

    h.load(
        "mesh body World\n"
        " f 99/99/99\n"
        "skincluster s\n"
        " target body\n"
        " weight 2 5 5 5\n"
        "blend b 0\n"
        " base body\n"
        " target 0 cap\n"
        "equipment-group-end\n"
        "texture-data 9999999 9999999 x\n");
    // The second load adds only its own "body".
    ASSERT_EQ(h.model().meshes.size(), meshes + 1);
    EXPECT_EQ(h.mesh(1).vertices[2].restPosition, vertex);
    // Skin weights go to the first mesh named "body", so the new one takes none.
    EXPECT_EQ(h.mesh(1).vertices[2].weights.size(), weights) << "the first \"body\" is the target";
    EXPECT_EQ(h.model().equipmentRoot->name, root);
}

// Whatever the byte at which a file is cut, the load ends with a model that
// holds no more than the whole file gives, and the sanitizers see no fault.
TEST(BadInput, EveryCutOfTheFixtureLoads) {
    const std::string plain = fixture("character.txt");
    const std::string stored = fixture("character.glj");
    LoadHarness whole;
    whole.load(plain);
    // Cuts in steps of 3 bytes in plain text and 5 in scrambled form; the last cut is the whole
    // file.
    for (std::size_t cut = 0; cut <= plain.size(); cut += 3) {
        LoadHarness h;
        h.load(std::string_view(plain).substr(0, cut));
        EXPECT_LE(h.model().meshes.size(), whole.model().meshes.size()) << cut;
        // Every cut load, however short, ends with the loading flag cleared.
        EXPECT_FALSE(h.viewer.loading);
    }
    for (std::size_t cut = 0; cut <= stored.size(); cut += 5) {
        LoadHarness h;
        // Scrambled cuts are checked on joints rather than meshes.
        h.load(std::string_view(stored).substr(0, cut), DataFileMode::Scrambled);
        EXPECT_LE(h.model().joints.size(), whole.model().joints.size()) << cut;
    }
}

}  // namespace
}  // namespace plimbo
