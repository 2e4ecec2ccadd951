// Attribute lines per parse state: what each keyword reads and which record
// field it sets, with its conversion.
#include "grammar/NodeAttributes.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

#include "LoadHarness.h"
#include "data/TokenCursor.h"
#include "grammar/FaceCorner.h"
#include "math/Angle.h"
#include "support/RandomTexts.h"

namespace plimbo {
namespace {

using testing::LoadHarness;

// Each list keeps file order, and vertices get w = 1 with a rest position equal to their position
// and no weights until a skincluster. A "vc" line's first number is not a colour component: red
// and alpha come from its second and fifth. Face corners become zero-based indices with -1 for a
// part left out, so "1//1" has no texture coordinate and "2" has neither that nor a normal.
TEST(MeshAttributes, GeometryListsInFileOrder) {
    LoadHarness h;
    h.load(
        "mesh body World\n"
        " v 1 2 3\n"
        " v 4 5 6\n"
        " vn 0 0 1\n"
        " vt 0.25 0.75\n"
        " vc 9 0.1 0.2 0.3 0.4\n"
        " vc 0 -1 0 0 1\n"
        " f 1/1/1 2/1/1 1//1 2\n");
    const MESH& mesh = h.mesh(0);
    ASSERT_EQ(mesh.vertices.size(), 2u);
    EXPECT_EQ(mesh.vertices[1].position, (Vector4{4, 5, 6, 1}));
    EXPECT_EQ(mesh.vertices[1].restPosition, (Vector4{4, 5, 6, 1}));
    EXPECT_TRUE(mesh.vertices[1].weights.empty());
    ASSERT_EQ(mesh.normals.size(), 1u);
    EXPECT_EQ(mesh.normals[0].position, (Vector4{0, 0, 1, 1}));
    ASSERT_EQ(mesh.textureCoordinates.size(), 1u);
    EXPECT_EQ(mesh.textureCoordinates[0].u, 0.25);
    EXPECT_EQ(mesh.textureCoordinates[0].v, 0.75);
    ASSERT_EQ(mesh.vertexColors.size(), 2u);
    EXPECT_EQ(mesh.vertexColors[0].red, 0.1);
    EXPECT_EQ(mesh.vertexColors[0].alpha, 0.4);
    EXPECT_EQ(mesh.vertexColors[1].red, -1.0);
    ASSERT_EQ(mesh.faces.size(), 1u);
    EXPECT_EQ(mesh.faces[0].vertexIndices, (std::vector<std::int32_t>{0, 1, 0, 1}));
    EXPECT_EQ(mesh.faces[0].textureCoordinateIndices, (std::vector<std::int32_t>{0, 0, -1, -1}));
    EXPECT_EQ(mesh.faces[0].normalIndices, (std::vector<std::int32_t>{0, 0, 0, -1}));
}

// Each part is 1-based and becomes one less, while an empty or non-numeric part and 0 give -1.
// Digits are read up to the first other character, so "7.9" reads as 7, "2e3" as 2 and "+4" as 4.
// Values beyond int32 clamp: 99999999999 becomes the maximum and then one less, while -99999999999
// stays at the minimum.
TEST(FaceCorners, ComponentsAreOneBasedAndOptional) {
    struct Case {
        const char* word;
        std::int32_t vertex, textureCoordinate, normal;
    };
    constexpr std::int32_t kLowest = std::numeric_limits<std::int32_t>::min();
    const Case cases[] = {
        {"1/1/1", 0, 0, 0},
        {"3/3/3", 2, 2, 2},
        {"5//7", 4, -1, 6},
        {"5", 4, -1, -1},
        {"5/6", 4, 5, -1},
        {"/2/3", -1, 1, 2},
        {"", -1, -1, -1},
        {"x/y/z", -1, -1, -1},
        {"7.9/2e3/+4", 6, 1, 3},
        {"99999999999/-99999999999/0", std::numeric_limits<std::int32_t>::max() - 1, kLowest, -1},
    };
    for (const Case& c : cases) {
        const FaceCorner corner = parseFaceCorner(c.word);
        EXPECT_EQ(corner.vertex, c.vertex) << c.word;
        EXPECT_EQ(corner.textureCoordinate, c.textureCoordinate) << c.word;
        EXPECT_EQ(corner.normal, c.normal) << c.word;
    }
}

// Face lines read each corner straight from the text when it is digits and
// slashes; whatever the text, that must be parseFaceCorner of the next word,
// with the cursor left where nextWordView leaves it.
TEST(FaceCorners, ReadFromTheCursorAsParsedFromTheWord) {
    // Pieces mix digits, slashes, blanks, line ends, signs, other punctuation, numbers that do and
    // do not fit in int32, and a byte above 0x7f. The random texts therefore mix well-formed
    // corners with every kind of break between them.
    const std::vector<std::string> pieces = {
        "1", "7", "12", "/",  "/", "//",        " ",          " ",           "\t", "\n",  "-",
        "+", "x", ".",  "\"", "(", "123456789", "1234567890", "99999999999", "\r", "\xa0"};
    testing::compareCursorsOnRandomTexts(
        pieces, 3, 20000, 14, 5,
        [](TokenCursor& fast, TokenCursor& word, const std::string& context) {
            const FaceCorner expected = parseFaceCorner(word.nextWordView());
            const FaceCorner got = readFaceCorner(fast);
            ASSERT_EQ(got.vertex, expected.vertex) << context;
            ASSERT_EQ(got.textureCoordinate, expected.textureCoordinate) << context;
            ASSERT_EQ(got.normal, expected.normal) << context;
        });
}

// Colours get alpha 1, and transparencyR 0.25 becomes an alpha curve of 1 - 0.25 = 0.75. Alpha,
// alphaOffset, diffuse and colorG are baked to 11 values for frames up to 10. Visibility and
// rotation keep only keys, the rotation converted from pi radians to 180 degrees. colorR stays
// null because no line gave it.
TEST(MeshAttributes, MaterialValuesAndCurves) {
    LoadHarness h;
    h.load(
        "time: 1 10\n"
        "mesh body World\n"
        " color 0.5 0.25 0.125\n"
        " ambientColor 0.1 0.2 0.3\n"
        " incandescence 0.4 0.5 0.6\n"
        " specularColor 0.7 0.8 0.9\n"
        " cosinePower 12.5\n"
        " edgeLevel: 0.02\n"
        " doubleSided: 0\n"
        " tex-filter 0\n"
        " action: wave\n"
        " shader lambert2\n"
        " transparencyR: 1 1 0.25 0 0 0 0\n"
        " alphaOffset: 1 1 0.1 0 0 0 0\n"
        " diffuse: 1 1 0.8 0 0 0 0\n"
        " colorG: 1 1 0.5 0 0 0 0\n"
        " visibility: 1 1 0 0 0 0 0\n"
        " rotateY: 1 0 3.1415927 0 0 0 0\n"
        " picking: head\n");
    const MESH& mesh = h.mesh(0);
    EXPECT_EQ(mesh.color, (FloatColor{0.5f, 0.25f, 0.125f, 1.0f}));
    EXPECT_EQ(mesh.ambientColor, (FloatColor{0.1f, 0.2f, 0.3f, 1.0f}));
    EXPECT_EQ(mesh.incandescence, (FloatColor{0.4f, 0.5f, 0.6f, 1.0f}));
    EXPECT_EQ(mesh.specularColor, (FloatColor{0.7f, 0.8f, 0.9f, 1.0f})) << "alpha 0 becomes 1";
    EXPECT_EQ(mesh.cosinePower, 12.5f);
    EXPECT_EQ(mesh.edgeLevel, 0.02);
    EXPECT_EQ(mesh.doubleSided, 0);
    EXPECT_EQ(mesh.textureFilter, 0);
    EXPECT_EQ(mesh.actionName, "wave");
    EXPECT_EQ(mesh.pickingName, "head");
    EXPECT_FALSE(mesh.shown) << "a pick proxy is not drawn";

    ASSERT_NE(mesh.alpha, nullptr);
    EXPECT_DOUBLE_EQ(mesh.alpha->keyValues[0], 0.75) << "transparency 0.25 is alpha 0.75";
    ASSERT_EQ(mesh.alpha->bakedValues.size(), 11u);
    EXPECT_DOUBLE_EQ(mesh.alpha->bakedValues[10], 0.75);
    for (const ANIM* baked : {mesh.alphaOffset.get(), mesh.diffuse.get(), mesh.colorGreen.get()}) {
        ASSERT_NE(baked, nullptr);
        EXPECT_EQ(baked->bakedValues.size(), 11u);
    }
    EXPECT_EQ(mesh.colorRed, nullptr);
    ASSERT_NE(mesh.visibility, nullptr);
    EXPECT_TRUE(mesh.visibility->bakedValues.empty()) << "visibility is not baked";
    ASSERT_NE(mesh.rotateY, nullptr);
    EXPECT_EQ(mesh.rotateY->keyValues[0], 180.0);
    EXPECT_TRUE(mesh.rotateY->bakedValues.empty()) << "mesh rotations are not baked";
}

// transparencyR and alphaGain write the same alpha curve, so the later line decides: 0.4 for a,
// and 1 - 0.25 = 0.75 for b.
TEST(MeshAttributes, AlphaGainAndTransparencyShareOneCurveTheLaterWins) {
    LoadHarness h;
    h.load(
        "mesh a World\n"
        " transparencyR: 1 1 0.25 0 0 0 0\n"
        " alphaGain: 1 1 0.4 0 0 0 0\n"
        "mesh b World\n"
        " alphaGain: 1 1 0.4 0 0 0 0\n"
        " transparencyR: 1 1 0.25 0 0 0 0\n");
    EXPECT_DOUBLE_EQ(h.mesh(0).alpha->keyValues[0], 0.4);
    EXPECT_DOUBLE_EQ(h.mesh(1).alpha->keyValues[0], 0.75);
}

// A "texture" line sets the colour to white, so only a "color" line after it keeps 0.5. Each
// texture line appends its name, so the same file named twice takes indices 0 and 1.
TEST(MeshAttributes, TextureMakesTheMeshWhiteAndGetsANewIndexEachTime) {
    LoadHarness h;
    h.load(
        "mesh a World\n"
        " color 0.5 0.5 0.5\n"
        " texture skin.tga\n"
        "mesh b World\n"
        " texture skin.tga\n"
        " color 0.5 0.5 0.5\n");
    EXPECT_EQ(h.mesh(0).color, (FloatColor{1.0f, 1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(h.mesh(0).textureName, "skin.tga");
    EXPECT_EQ(h.mesh(0).textureIndex, 0);
    EXPECT_EQ(h.mesh(1).textureIndex, 1) << "the same file named twice gets two entries";
    EXPECT_EQ(h.mesh(1).color, (FloatColor{0.5f, 0.5f, 0.5f, 1.0f}));
    EXPECT_EQ(h.model().textureNames, (std::vector<std::string>{"skin.tga", "skin.tga"}));
}

// translation gains w = 1 and jointOrientation is kept in degrees as read. Rotation limits and
// curves are converted from radians, so -pi becomes -180 and pi/2 becomes 90. Scale curves are not
// baked, and translateX, with no time line, bakes one value.
TEST(JointAttributes, TransformLimitsAndCurves) {
    LoadHarness h;
    h.load(
        "joint neck\n"
        " translation 1 2 3\n"
        " jointOrientation 0 90 45\n"
        " limit-rotate-min-x: -3.1415927\n"
        " limit-rotate-max-x: 1.5707964\n"
        " limit-rotate-min-y: -0.5\n"
        " limit-rotate-max-y: 0.5\n"
        " limit-rotate-min-z: -1\n"
        " limit-rotate-max-z: 1\n"
        " rotateZ: 1 1 1.5707964 0 0 0 0\n"
        " scaleY: 1 1 2 0 0 0 0\n"
        " translateX: 1 1 4 0 0 0 0\n");
    const JOINT& joint = h.joint(0);
    EXPECT_EQ(joint.translation, (Vector4{1, 2, 3, 1}));
    EXPECT_EQ(joint.jointOrientation, (Vector4{0, 90, 45, 1})) << "kept as read";
    EXPECT_EQ(joint.limitRotateMin[0], -180.0);
    EXPECT_EQ(joint.limitRotateMax[0], 90.0);
    EXPECT_EQ(joint.limitRotateMin[1], radiansToDegrees(-0.5));
    EXPECT_EQ(joint.limitRotateMax[2], radiansToDegrees(1.0));
    EXPECT_EQ(joint.rotateZ->keyValues[0], 90.0);
    EXPECT_EQ(joint.scaleY->keyValues[0], 2.0);
    EXPECT_TRUE(joint.scaleY->bakedValues.empty()) << "scale curves are not baked";
    EXPECT_EQ(joint.translateX->bakedValues.size(), 1u) << "baked when the load ends";
}

// "color:" with a colon is read for a camera. For a light, intensity multiplies a colour read
// before it (1, 0.5, 0.25 times 2) and leaves a colour read after it as given. A light's colour
// alpha stays 0.
TEST(CameraAndLightAttributes, ValuesAndCurves) {
    LoadHarness h;
    h.load(
        "camera persp\n"
        " color: 0.1 0.2 0.3\n"
        " vfov 40\n"
        " translateZ: 1 1 -30 0 0 0 0\n"
        " rotateX: 1 1 3.1415927 0 0 0 0\n"
        "light point lamp\n"
        " color 1 0.5 0.25\n"
        " intensity 2\n"
        " translateY: 1 1 7 0 0 0 0\n"
        "light point late\n"
        " intensity 2\n"
        " color 1 0.5 0.25\n");
    const CAMERA& camera = *h.model().cameras.at(0);
    EXPECT_EQ(camera.color, (std::array<double, 3>{0.1, 0.2, 0.3}));
    EXPECT_EQ(camera.verticalFieldOfView, 40.0);
    EXPECT_EQ(camera.translateZ->keyValues[0], -30.0);
    EXPECT_EQ(camera.rotateX->keyValues[0], 180.0);
    const LIGHT& lamp = *h.model().lights.at(0);
    EXPECT_EQ(lamp.color, (FloatColor{2.0f, 1.0f, 0.5f, 0.0f})) << "intensity scales the colour";
    EXPECT_EQ(lamp.intensity, 2.0);
    EXPECT_EQ(lamp.translateY->keyValues[0], 7.0);
    EXPECT_EQ(h.model().lights.at(1)->color, (FloatColor{1.0f, 0.5f, 0.25f, 0.0f}))
        << "a colour after the intensity is not scaled";
}

// "joint 3" maps the weight columns to joints: arm is 1, the unknown name 0 and root 0. Weights
// before any "target" go to the first mesh. A second "weight" line for the same vertex replaces
// the first, keeping only the two weights given. "target nosuch" sends the next line nowhere.
TEST(SkinClusterAttributes, WeightsFollowTheJointMapAndTheTarget) {
    LoadHarness h;
    h.load(
        "mesh first World\n"
        " v 0 0 0\n"
        " v 1 0 0\n"
        "mesh second World\n"
        " v 0 0 0\n"
        " v 1 0 0\n"
        "joint root\n"
        "joint arm root\n"
        "skincluster early\n"
        " joint 3 arm nosuch root\n"
        " weight 1 0.5 0.25 0.125\n"
        " target second\n"
        " weight 0 1 0 0\n"
        " weight 0 0.5 0.5\n"
        " target nosuch\n"
        " weight 1 1 1 1\n");
    const auto& early = h.mesh(0).vertices[1].weights;
    ASSERT_EQ(early.size(), 3u) << "weights before any target go to the first mesh";
    EXPECT_EQ(early[0].jointIndex, 1);
    EXPECT_EQ(early[1].jointIndex, 0) << "an unknown joint maps to joint 0";
    EXPECT_EQ(early[2].jointIndex, 0);
    EXPECT_EQ(early[0].weight, 0.5);
    EXPECT_EQ(early[2].weight, 0.125);
    const auto& replaced = h.mesh(1).vertices[0].weights;
    ASSERT_EQ(replaced.size(), 2u) << "a later line replaces the weights";
    EXPECT_EQ(replaced[1].weight, 0.5);
    EXPECT_TRUE(h.mesh(1).vertices[1].weights.empty()) << "a target naming no mesh takes nothing";
}

// "base" chooses the mesh the blend's envelope and targets attach to, so the envelope read before
// it is lost and the later 0.5 is kept. Each target adds its mesh index (smile 1, frown 2) and one
// weight curve. The envelope is baked, and target meshes get none.
TEST(BlendAttributes, BaseTargetsAndWeights) {
    LoadHarness h;
    h.load(
        "mesh head World\n"
        " v 0 0 0\n"
        "mesh smile World\n"
        " v 0 1 0\n"
        "mesh frown World\n"
        " v 0 -1 0\n"
        "blend faces 0\n"
        " envelope: 1 1 1 0 0 0 0\n"
        " base head\n"
        " envelope: 1 1 0.5 0 0 0 0\n"
        " target 0 smile\n"
        " weight: 1 1 0.25 0 0 0 0\n"
        " target 1 frown\n"
        " weight: 1 1 0.75 0 0 0 0\n");
    const MESH& head = h.mesh(0);
    EXPECT_EQ(head.blendTargets, (std::vector<std::int32_t>{1, 2}));
    ASSERT_EQ(head.blendWeights.size(), 2u);
    EXPECT_EQ(head.blendWeights[1]->keyValues[0], 0.75);
    ASSERT_NE(head.envelope, nullptr);
    EXPECT_EQ(head.envelope->keyValues[0], 0.5) << "the envelope before \"base\" had no mesh";
    EXPECT_FALSE(head.envelope->bakedValues.empty());
    EXPECT_EQ(h.mesh(1).envelope, nullptr);
}

// The action number comes from the number word after its first four bytes, so "anim7" gives 7.
// Lines whose number is outside the table ("anim1000") or negative ("anim-1") define nothing and
// take no sound slot, so wave, short and nod get slots 0, 1 and 2. A nonzero fourth number sets
// the flag, and every action not named stays at -1.
TEST(AnimationSetAttributes, AnimLinesDefineActionsByTheirNumberWord) {
    LoadHarness h;
    h.load(
        "animation-set\n"
        " anim wave 1 30 0 persp anim7 x wave.wav\n"
        " anim never 1 30 0 persp anim1000 x never.wav\n"
        " anim minus 1 30 0 persp anim-1 x minus.wav\n"
        " anim short 40 50 2 closeup abc x short.wav\n"
        " anim nod 60 70 1 persp anim1\n");
    const ActionRecord& wave = h.viewer.animation.actions[7];
    EXPECT_EQ(wave.number, 7);
    EXPECT_EQ(wave.name, "wave");
    EXPECT_EQ(wave.startFrame, 1);
    EXPECT_EQ(wave.endFrame, 30);
    EXPECT_FALSE(wave.flag);
    EXPECT_EQ(wave.cameraName, "persp");
    EXPECT_EQ(wave.soundFile, "wave.wav");
    EXPECT_EQ(wave.soundSlot, 0);
    const ActionRecord& shortWord = h.viewer.animation.actions[0];
    EXPECT_EQ(shortWord.number, 0) << "a number word of four bytes or fewer gives 0";
    EXPECT_EQ(shortWord.name, "short");
    EXPECT_TRUE(shortWord.flag);
    EXPECT_EQ(shortWord.soundSlot, 1) << "the ignored lines added no sound";
    const ActionRecord& missing = h.viewer.animation.actions[1];
    EXPECT_EQ(missing.name, "nod");
    EXPECT_EQ(missing.soundSlot, 2);
    EXPECT_EQ(missing.soundFile, "");
    for (std::size_t i = 2; i < h.viewer.animation.actions.size(); ++i) {
        if (i != 7) {
            EXPECT_EQ(h.viewer.animation.actions[i].number, -1) << i;
        }
    }
}

// "select" sets a category's rule, and an unknown word leaves the default multi. Each "group"
// makes an item holding its mesh names, possibly none, and "default" adds every name it lists to
// the selected set. A nested "category-start" becomes a child after the items before it, and
// "category-end" returns to the parent. So root holds hats and ribbon, and countItems finds cap,
// bare and ribbon.
TEST(EquipmentAttributes, CategoriesItemsRulesAndDefaults) {
    LoadHarness h;
    h.load(
        "equipment-group-start outfit\n"
        " select single\n"
        " category-start hats\n"
        "  select exclusive\n"
        "  group cap cap_mesh brim_mesh\n"
        "  group bare\n"
        "  default cap\n"
        "  category-start inner\n"
        "   select bogus\n"
        "  category-end\n"
        " category-end\n"
        " group ribbon ribbon_mesh\n"
        " default ribbon bow\n"
        "equipment-group-end\n");
    ASSERT_NE(h.model().equipmentRoot, nullptr);
    const EquipmentCategory& root = *h.model().equipmentRoot;
    EXPECT_EQ(root.name, "outfit");
    EXPECT_EQ(root.parent, nullptr);
    EXPECT_EQ(root.selectionRule, SelectionRule::single);
    EXPECT_EQ(root.selected, (std::set<std::string>{"bow", "ribbon"}));
    ASSERT_EQ(root.numEquipments(), 2u);
    const auto* hats = dynamic_cast<const EquipmentCategory*>(root.child(0));
    ASSERT_NE(hats, nullptr);
    EXPECT_EQ(hats->parent, &root);
    EXPECT_EQ(hats->selectionRule, SelectionRule::exclusive);
    EXPECT_EQ(hats->selected, (std::set<std::string>{"cap"}));
    ASSERT_EQ(hats->numEquipments(), 3u);
    const auto* cap = dynamic_cast<const EquipmentItem*>(hats->child(0));
    ASSERT_NE(cap, nullptr);
    EXPECT_EQ(cap->meshNames, (std::set<std::string>{"brim_mesh", "cap_mesh"}));
    EXPECT_EQ(cap->parent, hats);
    const auto* inner = dynamic_cast<const EquipmentCategory*>(hats->child(2));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->selectionRule, SelectionRule::multi) << "an unknown rule changes nothing";
    const auto* ribbon = dynamic_cast<const EquipmentItem*>(root.child(1));
    ASSERT_NE(ribbon, nullptr) << "after category-end the items go to the group again";
    EXPECT_EQ(ribbon->name, "ribbon");
    EXPECT_EQ(root.countItems(), 3u);
}

}  // namespace
}  // namespace plimbo
