/*
 * Tests bindJoints, which copies key data from JointNode entries in the scene tree onto the model
 * joints that share their names, and sets the view's end frame from the tree. The fixture gives
 * the model three joints, hip, arm and arm, each with a one-key translateX of 50, so any joint
 * left unbound still evaluates to 50. Warnings go to an in-memory stream, so a test can compare
 * their exact text.
 */
#include "animation/JointBinding.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "scene/JointNode.h"

namespace plimbo {
namespace {

class BindJoints : public testing::Test {
  protected:
    void SetUp() override {
        // The duplicate name arm lets a test check which of the two joints a node binds to.
        for (const char* name : {"hip", "arm", "arm"}) {
            auto joint = std::make_unique<JOINT>(name);
            joint->translateX = std::make_unique<ANIM>(1);
            joint->translateX->keyValues[0] = 50.0;
            model.addJoint(std::move(joint));
        }
        view.startFrame = 1;
        view.endFrame = 300;
    }

    JointNode& node(const char* name) {
        auto joint = std::make_unique<JointNode>(name, "parent");
        JointNode& ref = *joint;
        model.sceneTree.addJoint(std::move(joint));
        return ref;
    }

    // Binds and returns what went to the warning stream.
    std::string bind() {
        char* buffer = nullptr;
        std::size_t size = 0;
        // open_memstream grows the buffer as text is written. buffer and size are only final after
        // fclose, which is why the string is built after closing.
        std::FILE* warnings = open_memstream(&buffer, &size);
        bindJoints(model, view, warnings);
        std::fclose(warnings);
        std::string text(buffer, size);
        std::free(buffer);
        return text;
    }

    CharacterModel model;
    ViewControl view;
};

TEST_F(BindJoints, UnknownNamesWarnAndTheOtherNodesAreStillBound) {
    // ghost matches no model joint and produces the single warning line, while the other nodes
    // still bind.
    node("ghost").addTranslateKey(0, 0, 9);
    node("arm").addTranslateKey(0, 0, 7);
    node("hip").addRotateKey(1, 0, 3.1415927);
    model.sceneTree.setEndFrame(20);
    EXPECT_EQ(bind(), "   ↑整合がとれてないよ\n");
    EXPECT_EQ(model.jointAt(1)->translateX->evaluate(3), 7.0);
    // 21 baked values cover frames 0 through the end frame of 20.
    EXPECT_EQ(model.jointAt(1)->translateX->bakedValues.size(), 21u);
    EXPECT_EQ(model.jointAt(2)->translateX->evaluate(3), 50.0);  // only the first match
    // The key of 3.1415927 reads back as 180 degrees, so rotation keys are converted from radians.
    EXPECT_EQ(model.jointAt(0)->rotateY->evaluate(3), 180.0);
    // Rotation keys only: the translation becomes 0.
    EXPECT_EQ(model.jointAt(0)->translateX->evaluate(3), 0.0);
    EXPECT_EQ(view.endFrame, 20);
    EXPECT_EQ(view.startFrame, 1);
}

TEST_F(BindJoints, AnEmptyTreeStillSetsTheEndFrame) {
    // With no nodes nothing warns and the joints keep the fixture's curves, yet view.endFrame
    // still follows the tree.
    model.sceneTree.setEndFrame(0);
    EXPECT_EQ(bind(), "");
    EXPECT_EQ(view.endFrame, 0);
    EXPECT_EQ(model.jointAt(0)->translateX->evaluate(0), 50.0);
}

}  // namespace
}  // namespace plimbo
