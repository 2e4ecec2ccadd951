/*
 * Tests the model's bounding box and its name-indexed lists of meshes, textures, joints and
 * cameras. It also tests applyEquipment, which sets mesh visibility from the selections in a tree
 * of equipment categories and items. The ApplyEquipment fixture builds five meshes, hides one, and
 * adds a root category, with helpers to hang categories and items under it. Each of those tests
 * sets selections, calls applyEquipment and reads back each mesh's shown flag.
 */
#include "scene/CharacterModel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace plimbo {
namespace {

TEST(BoundingBox, TheFirstPointSetsBothCornersLaterOnesWiden) {
    // An empty box has no corners yet. After the points (1,-2,3), (0,5,3) and (2,0,-1), the
    // corners are (0,-2,-1) and (2,5,3), so the centre is their midpoint (1,1.5,1).
    BoundingBox box;
    EXPECT_TRUE(box.empty);
    box.widen(1, -2, 3);
    EXPECT_FALSE(box.empty);
    EXPECT_EQ(box.minimum, (std::array<float, 3>{1, -2, 3}));
    EXPECT_EQ(box.maximum, (std::array<float, 3>{1, -2, 3}));
    box.widen(0, 5, 3);
    box.widen(2, 0, -1);
    EXPECT_EQ(box.minimum, (std::array<float, 3>{0, -2, -1}));
    EXPECT_EQ(box.maximum, (std::array<float, 3>{2, 5, 3}));
    EXPECT_EQ(box.centre(), (std::array<float, 3>{1, 1.5f, 1}));
}

TEST(CharacterModel, ListsHandOutIndicesAndFindTheFirstMatch) {
    CharacterModel model;
    EXPECT_EQ(model.activeCamera, -1);
    // Add returns the new index. A duplicate name still gets its own slot, null is refused with
    // -1, and find returns the first exact, case-sensitive match.
    EXPECT_EQ(model.addMesh(std::make_unique<MESH>("a")), 0);
    EXPECT_EQ(model.addMesh(std::make_unique<MESH>("b")), 1);
    EXPECT_EQ(model.addMesh(std::make_unique<MESH>("a")), 2);
    EXPECT_EQ(model.addMesh(nullptr), -1);
    EXPECT_EQ(model.findMesh("a"), 0);
    EXPECT_EQ(model.findMesh("A"), -1);
    EXPECT_EQ(model.meshAt(1)->name, "b");
    EXPECT_EQ(model.meshAt(3), nullptr);
    EXPECT_EQ(model.meshAt(-1), nullptr);

    // Texture names are a list apart from texture objects. Adding a name does not make findTexture
    // see it, and an out-of-range name index gives an empty string.
    EXPECT_EQ(model.addTextureName("skin.tga"), 0);
    EXPECT_EQ(model.addTextureName("skin.tga"), 1);
    EXPECT_EQ(model.textureNameAt(1), "skin.tga");
    EXPECT_EQ(model.textureNameAt(2), "");
    model.addTexture(std::make_unique<TEXTURE>("eye"));
    EXPECT_EQ(model.findTexture("eye"), 0);
    EXPECT_EQ(model.findTexture("skin.tga"), -1);

    JOINT* hip = model.jointAt(model.addJoint(std::make_unique<JOINT>("hip")));
    model.addJoint(std::make_unique<JOINT>("hip"));
    // findJoint returns the first joint with the name, not the later duplicate.
    EXPECT_EQ(model.findJoint("hip"), hip);
    EXPECT_EQ(model.findJoint("knee"), nullptr);

    model.addCamera(std::make_unique<CAMERA>("side"));
    model.addCamera(std::make_unique<CAMERA>("persp"));
    // findCamera also makes the found camera active; a miss returns -1 and leaves activeCamera
    // unchanged.
    EXPECT_EQ(model.findCamera("top"), -1);
    EXPECT_EQ(model.activeCamera, -1);
    EXPECT_EQ(model.findCamera("persp"), 1);
    EXPECT_EQ(model.activeCamera, 1);
    EXPECT_EQ(model.findCamera("none"), -1);
    EXPECT_EQ(model.activeCamera, 1);  // a failed lookup keeps the active camera
}

class ApplyEquipment : public testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"hat", "cap", "band", "body", "scarf"}) {
            model.addMesh(std::make_unique<MESH>(name));
        }
        // Hides body before anything is applied, so tests can see that a mesh named by no item
        // keeps its flag.
        model.meshAt(3)->shown = false;  // as if the file had hidden it
        model.equipmentRoot = std::make_unique<EquipmentCategory>("root", nullptr);
    }

    // Adds a category directly under the root. The returned reference stays usable because moving
    // the unique_ptr into the tree does not move the node itself.
    EquipmentCategory& category(const char* name, SelectionRule rule) {
        auto node = std::make_unique<EquipmentCategory>(name, model.equipmentRoot.get());
        node->selectionRule = rule;
        EquipmentCategory& ref = *node;
        model.equipmentRoot->addChild(std::move(node));
        return ref;
    }

    static void item(EquipmentCategory& holder, const char* name, std::set<std::string> meshes) {
        auto node = std::make_unique<EquipmentItem>(name, &holder);
        node->meshNames = std::move(meshes);
        holder.addChild(std::move(node));
    }

    bool shown(const char* mesh) const { return model.meshAt(model.findMesh(mesh))->shown; }

    CharacterModel model;
};

TEST_F(ApplyEquipment, ShowsExactlyTheMeshesOfChosenItems) {
    EquipmentCategory& hats = category("hats", SelectionRule::single);
    item(hats, "Hat", {"hat", "band"});
    item(hats, "Cap", {"cap", "band"});
    // Only the category's selected set decides. Cap is chosen, so its meshes show, and Hat's own
    // mesh is hidden.
    hats.selected = {"Cap"};
    model.applyEquipment();
    EXPECT_FALSE(shown("hat"));
    EXPECT_TRUE(shown("cap"));
    EXPECT_TRUE(shown("band"));   // named by a chosen and an unchosen item
    EXPECT_FALSE(shown("body"));  // named by no item: keeps the file's flag
    EXPECT_TRUE(shown("scarf"));
    hats.select("Cap");  // single: selecting the chosen one empties the set
    model.applyEquipment();
    EXPECT_FALSE(shown("cap"));
    EXPECT_FALSE(shown("band"));
    EXPECT_TRUE(shown("scarf"));
}

TEST_F(ApplyEquipment, EachItemAnswersToTheCategoryThatHoldsIt) {
    EquipmentCategory& outer = category("outer", SelectionRule::multi);
    // The inner category hangs under outer, not the root, so its item is chosen only through
    // inner's own selected set.
    auto innerNode = std::make_unique<EquipmentCategory>("inner", &outer);
    EquipmentCategory& inner = *innerNode;
    outer.addChild(std::move(innerNode));
    item(inner, "Scarf", {"scarf"});
    outer.selected = {"Scarf"};  // the outer set does not choose inner items
    model.applyEquipment();
    EXPECT_FALSE(shown("scarf"));
    inner.selected = {"Scarf"};
    model.applyEquipment();
    EXPECT_TRUE(shown("scarf"));
}

TEST_F(ApplyEquipment, WithoutARootNothingChanges) {
    // With no root, applyEquipment changes no flag, including a hide made after SetUp.
    model.equipmentRoot.reset();
    model.meshAt(0)->shown = false;
    model.applyEquipment();
    EXPECT_FALSE(shown("hat"));
    EXPECT_TRUE(shown("cap"));
}

}  // namespace
}  // namespace plimbo
