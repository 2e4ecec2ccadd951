// The top level of the data-file language: section keywords and their
// nodes, the indentation rule, global keys and the parse states.
#include "grammar/DataFileGrammar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LoadHarness.h"

namespace plimbo {
namespace {

using testing::LoadHarness;

// The parent name in the third field is looked up among the meshes read so far plus the new mesh
// itself, and the last match wins. So "body World" finds no mesh named World and gets -1, "cap
// body" finds mesh 0, the second "body body" finds itself at index 2, and "hat nobody" gets -1.
TEST(DataFileGrammar, MeshParentIsTheLastMeshOfThatNameItselfIncluded) {
    LoadHarness h;
    h.load(
        "mesh body World\n"
        "mesh cap body\n"
        "mesh body body\n"
        "mesh hat nobody\n");
    ASSERT_EQ(h.model().meshes.size(), 4u);
    EXPECT_EQ(h.mesh(0).parentIndex, -1);
    EXPECT_EQ(h.mesh(1).parentIndex, 0);
    // The lookup reaches the mesh being added, so the second body is its own parent rather than a
    // child of mesh 0.
    EXPECT_EQ(h.mesh(2).parentIndex, 2) << "the second body finds itself";
    EXPECT_EQ(h.mesh(3).parentIndex, -1);
    EXPECT_EQ(h.mesh(1).name, "cap");
}

// A joint line with only two fields has no parent (-1). A fourth field, as in "hand arm extra", is
// ignored, and the parent still resolves to index 1. An unknown parent name also gives -1.
TEST(DataFileGrammar, JointParentNeedsAThirdField) {
    LoadHarness h;
    h.load(
        "joint root\n"
        "joint arm root\n"
        "joint hand arm extra\n"
        "joint loose nosuch\n");
    ASSERT_EQ(h.model().joints.size(), 4u);
    EXPECT_EQ(h.joint(0).parentIndex, -1);
    EXPECT_EQ(h.joint(1).parentIndex, 0);
    EXPECT_EQ(h.joint(2).parentIndex, 1);
    EXPECT_EQ(h.joint(3).parentIndex, -1);
}

// The vertices of body at 100 and head at -100 must not reach the bounds. Only the BBX mesh's
// (1,2,3) and (-1,5,0) count, giving a minimum of (-1,2,0) and a maximum of (1,5,3). The BBX mesh
// itself is hidden.
TEST(DataFileGrammar, OnlyTheBbxMeshWidensTheBoundingBox) {
    LoadHarness h;
    h.load(
        "mesh body World\n"
        " v 100 100 100\n"
        "mesh BBX World\n"
        " v 1 2 3\n"
        " v -1 5 0\n"
        "mesh head World\n"
        " v -100 -100 -100\n");
    const MESH& box = h.mesh(1);
    EXPECT_TRUE(box.isBoundingBox);
    EXPECT_FALSE(box.shown);
    EXPECT_TRUE(h.mesh(0).shown);
    EXPECT_FALSE(h.mesh(2).isBoundingBox);
    const BoundingBox& bounds = h.model().boundingBox;
    EXPECT_FALSE(bounds.empty);
    EXPECT_EQ(bounds.minimum, (std::array<float, 3>{-1.0f, 2.0f, 0.0f}));
    EXPECT_EQ(bounds.maximum, (std::array<float, 3>{1.0f, 5.0f, 3.0f}));
    // The flag is set while the BBX mesh is open and has to be false once "mesh head" has opened.
    EXPECT_FALSE(h.model().collectingBoundingBox) << "cleared by the next mesh";
}

// An indented line is one that starts with a space. An unindented line that is not a section
// keyword ends the current node, so indented lines after it attach to nothing. An indented keyword
// or global key leaves the node open.
TEST(DataFileGrammar, IndentationTiesLinesToTheCurrentNode) {
    // Each case gives the expected vertex count of the single mesh and whether a translateX curve
    // ended up attached to it.
    struct Case {
        const char* name;
        const char* text;
        std::size_t vertices;
        bool translateCurve;
    };
    const Case cases[] = {
        {"blank indented", "mesh a World\n v 1 2 3\n  v 4 5 6\n", 2, false},
        {"tab is not indentation", "mesh a World\n v 1 2 3\n\tv 4 5 6\n", 1, false},
        {"unindented attribute drops the mesh",
         "mesh a World\ntranslateX: 1 1 5 0 0 0 0\n v 1 2 3\n", 0, false},
        {"indented curve", "mesh a World\n translateX: 1 1 5 0 0 0 0\n", 0, true},
        {"unindented global key drops the mesh too",
         "mesh a World\n v 1 2 3\ntime: 0 10\n v 4 5 6\n", 1, false},
        {"indented global key keeps it", "mesh a World\n v 1 2 3\n time: 0 10\n v 4 5 6\n", 2,
         false},
        {"indented section keyword is not one", "mesh a World\n mesh b World\n v 1 2 3\n", 1,
         false},
    };
    for (const Case& c : cases) {
        LoadHarness h;
        h.load(c.text);
        // Every case, including the one with an indented "mesh b", must yield exactly one mesh.
        ASSERT_EQ(h.model().meshes.size(), 1u) << c.name;
        EXPECT_EQ(h.mesh(0).vertices.size(), c.vertices) << c.name;
        EXPECT_EQ(h.mesh(0).translateX != nullptr, c.translateCurve) << c.name;
    }
}

// Unindented keywords match by prefix, so "meshes", "jointed", "skinclusFoo" and "cameras" open a
// mesh, a joint, a skin cluster and a camera. The cluster's target, joint and weight lines then
// give vertex 0 of body one weight of 0.5.
TEST(DataFileGrammar, SectionKeywordsMatchByPrefixOnUnindentedLines) {
    LoadHarness h;
    h.load(
        "meshes body World\n"
        " v 1 2 3\n"
        "jointed root\n"
        "skinclusFoo x\n"
        " target body\n"
        " joint 1 root\n"
        " weight 0 0.5\n"
        "cameras persp\n"
        " vfov 30\n");
    ASSERT_EQ(h.model().meshes.size(), 1u);
    EXPECT_EQ(h.mesh(0).name, "body");
    EXPECT_EQ(h.mesh(0).vertices.size(), 1u);
    ASSERT_EQ(h.model().joints.size(), 1u);
    EXPECT_EQ(h.joint(0).name, "root");
    ASSERT_EQ(h.mesh(0).vertices[0].weights.size(), 1u) << "\"skinclus\" opened a skin cluster";
    EXPECT_EQ(h.mesh(0).vertices[0].weights[0].weight, 0.5);
    // Only at least one camera is required, so the check reads the camera at index 0 and does not
    // fix the total count.
    ASSERT_GE(h.model().cameras.size(), 1u);
    EXPECT_EQ(h.model().cameras[0]->name, "persp");
    EXPECT_EQ(h.model().cameras[0]->verticalFieldOfView, 30.0);
}

// The second word picks the kind and the third supplies the name. "spot" maps to kOther rather
// than to a kind of its own.
TEST(DataFileGrammar, LightsTakeKindFromTheTypeWordAndNameFromTheNext) {
    LoadHarness h;
    h.load(
        "light point lamp1\n"
        "light spot lamp2\n"
        "light ambient fill\n"
        "light directional sun\n");
    const auto& lights = h.model().lights;
    ASSERT_EQ(lights.size(), 4u);
    const std::pair<const char*, std::int32_t> expected[] = {
        {"lamp1", LIGHT::kPoint},
        {"lamp2", LIGHT::kOther},
        {"fill", LIGHT::kAmbient},
        {"sun", LIGHT::kDirectional},
    };
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(lights[i]->name, expected[i].first);
        EXPECT_EQ(lights[i]->kind, expected[i].second) << expected[i].first;
    }
}

// Any nonzero first field sets playing, and any nonzero second field sets topMost. The values 2
// and -3 therefore both give true.
TEST(DataFileGrammar, StartupModeSetsPlayingAndTopMost) {
    struct Case {
        const char* line;
        bool playing;
        bool topMost;
    };
    for (const Case& c :
         {Case{"startupmode: 0 1\n", false, true}, Case{"startupmode: 1 0\n", true, false},
          Case{"startupmode: 2 -3\n", true, true}}) {
        LoadHarness h;
        // Both flags start at the opposite of the expected value, so each expectation shows that
        // the key really wrote the flag.
        h.viewer.view.playing = !c.playing;
        h.viewer.settingsBlock.topMost = !c.topMost;
        h.load(c.line);
        EXPECT_EQ(h.viewer.view.playing, c.playing) << c.line;
        EXPECT_EQ(h.viewer.settingsBlock.topMost, c.topMost) << c.line;
    }
}

// The time values 5.9 and -120.7 are truncated toward zero to 5 and -120, and the same pair is
// written to both view and animation. The windowsize line is indented with no open node and is
// still read. A fullscreen value of 0.5 counts as on.
TEST(DataFileGrammar, GlobalKeysSetTheViewerAndActionSettings) {
    LoadHarness h;
    h.load(
        "time: 5.9 -120.7\n"
        "  windowsize: 200 300\n"
        "randomAction: 3 12 4\n"
        "randomMessage: 30 90\n"
        "rss: http://example.com/feed.xml\n"
        "fullscreen: 0.5\n"
        "region: tokyo\n"
        "playsound: hello.wav\n"
        "playsound: bye.wav\n");
    EXPECT_EQ(h.viewer.view.startFrame, 5);
    EXPECT_EQ(h.viewer.view.endFrame, -120);
    EXPECT_EQ(h.viewer.animation.startFrame, 5);
    EXPECT_EQ(h.viewer.animation.endFrame, -120);
    EXPECT_EQ(h.viewer.geometry.windowWidth, 200);
    EXPECT_EQ(h.viewer.geometry.windowHeight, 300);
    EXPECT_EQ(h.viewer.animation.randomMax, 3);
    EXPECT_EQ(h.viewer.animation.randomTime, 12);
    EXPECT_EQ(h.viewer.animation.randomJitter, 4);
    EXPECT_EQ(h.viewer.animation.messageMin, 30);
    EXPECT_EQ(h.viewer.animation.messageMax, 90);
    EXPECT_EQ(h.viewer.feed, "http://example.com/feed.xml");
    EXPECT_TRUE(h.viewer.view.fullscreen);
}

// The reader and grammar are built directly rather than through the harness, because the test
// reads grammar.session(). Every sound name is appended to one list in the order read: hello at
// slot 0, the anim line's wave.wav at slot 1 and bye at slot 2. lastSoundName follows only the
// playsound lines.
TEST(DataFileGrammar, PlaysoundKeepsTheLastNameAndAppendsToTheSoundList) {
    testing::TestViewer viewer;
    testing::FakeMessageBox box;
    DataFileReader reader;
    const std::string text =
        "playsound: hello.wav\n"
        "animation-set\n"
        " anim wave 1 30 0 persp anim0 x wave.wav\n"
        "playsound: bye.wav\n";
    reader.openBuffer(text, DataFileMode::Plain);
    DataFileGrammar grammar(viewer, box, {});
    // A single call parses the whole buffer, so the animation-set section sits between the two
    // playsound keys.
    readDataFileLines(reader, viewer, grammar);
    EXPECT_EQ(grammar.session().context.lastSoundName, "bye.wav");
    EXPECT_EQ(grammar.session().sounds.slotted(),
              (std::vector<std::string>{"hello.wav", "wave.wav", "bye.wav"}));
    // The action's sound slot is its sound's position in the shared list, not a separate count of
    // action sounds.
    EXPECT_EQ(viewer.animation.actions[0].soundSlot, 1);
}

// Opening a second group discards the first, so "first" and its child a are gone. The unindented
// "group b" line still attaches to the open group.
TEST(DataFileGrammar, TheSecondEquipmentGroupReplacesTheFirst) {
    LoadHarness h;
    h.load(
        "equipment-group-start first\n"
        " group a mesh_a\n"
        "equipment-group-end\n"
        "equipment-group-start second\n"
        "group b mesh_b\n"
        "equipment-group-end\n");
    ASSERT_NE(h.model().equipmentRoot, nullptr);
    EXPECT_EQ(h.model().equipmentRoot->name, "second");
    ASSERT_EQ(h.model().equipmentRoot->numEquipments(), 1u);
    EXPECT_EQ(h.model().equipmentRoot->child(0)->name, "b") << "group lines need no indentation";
}

// A curve is baked when its line is read, using the time range in force at that moment. Before any
// time key, the early mesh's colorR bakes one value. After "time: 1 30", the late mesh's colorR
// bakes 31.
TEST(DataFileGrammar, MaterialCurvesBakeWithTheRangeInForceWhenRead) {
    LoadHarness h;
    h.load(
        "mesh early World\n"
        " colorR: 1 0 0.5 0 0 0 0\n"
        "time: 1 30\n"
        "mesh late World\n"
        " colorR: 1 0 0.5 0 0 0 0\n");
    EXPECT_EQ(h.mesh(0).colorRed->bakedValues.size(), 1u) << "baked over 0..0";
    EXPECT_EQ(h.mesh(1).colorRed->bakedValues.size(), 31u);
}

// Pixel rows are unindented yet still feed the texture until texture-end. So pixels are 1,2,3,4 in
// row order, and the row "5 6" read after texture-end adds nothing.
TEST(DataFileGrammar, PixelRowsNeedNoIndentationAndKeepTheTexture) {
    LoadHarness h;
    h.load(
        "mesh body World\n"
        "texture-data 2 2 face\n"
        "1 2\n"
        "3 4\n"
        "texture-end\n"
        "5 6\n");
    ASSERT_EQ(h.model().textures.size(), 1u);
    const TEXTURE& texture = *h.model().textures[0];
    EXPECT_EQ(texture.name, "face");
    EXPECT_EQ(texture.width, 2);
    EXPECT_EQ(texture.height, 2);
    EXPECT_EQ(texture.pixels, (std::vector<std::uint32_t>{1, 2, 3, 4}));
}

// One grammar is kept across all the one-line buffers, so its state carries from line to line.
// Vertex lines, global keys, pixel rows and unknown lines leave the state unchanged. texture-end
// and equipment-group-end return it to none.
TEST(DataFileGrammar, StatesChangeOnlyAtSectionKeywords) {
    testing::TestViewer viewer;
    testing::FakeMessageBox box;
    DataFileGrammar grammar(viewer, box, {});
    DataFileReader reader;
    const std::pair<const char*, ParseState> steps[] = {
        {"mesh a World\n", ParseState::mesh},
        {" v 1 2 3\n", ParseState::mesh},
        {"time: 1 2\n", ParseState::mesh},
        {"blend b 0\n", ParseState::blend},
        {"joint j\n", ParseState::joint},
        {"skincluster s\n", ParseState::skinCluster},
        {"camera c\n", ParseState::camera},
        {"texture-data 1 1 t\n", ParseState::textureData},
        {"7\n", ParseState::textureData},
        {"texture-end\n", ParseState::none},
        {"animation-set\n", ParseState::animationSet},
        {"light point l\n", ParseState::light},
        {"equipment-group-start g\n", ParseState::equipmentGroup},
        {"unknown line\n", ParseState::equipmentGroup},
        {"equipment-group-end\n", ParseState::none},
    };
    for (const auto& [line, state] : steps) {
        // Each step reopens the same reader on a new one-line buffer before parsing it.
        reader.openBuffer(std::string_view(line), DataFileMode::Plain);
        readDataFileLines(reader, viewer, grammar);
        EXPECT_EQ(grammar.session().state, state) << line;
    }
}

// Requesting a part the test viewer lacks aborts, and the abort message contains the part's name.
TEST(TestViewerDeathTest, PartsATestViewerLacksAbortWithTheirName) {
    testing::TestViewer viewer;
    EXPECT_DEATH(viewer.balloon(), "asked for balloon");
    EXPECT_DEATH(viewer.feedReader(), "asked for feedReader");
}

}  // namespace
}  // namespace plimbo
