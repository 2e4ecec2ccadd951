/*
 * Checks SceneTree, which owns SceneBase nodes such as JointNode along with a start and end frame,
 * and JointNode, which keeps translate and rotate keys per axis and bakes them into a JOINT's
 * curves through apply. The dump test pins the exact text the tree and each node print, and the
 * others cover key validation, clearing and baking.
 */
#include "scene/SceneTree.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "scene/JOINT.h"
#include "scene/JointNode.h"

namespace plimbo {
namespace {

template <class Dumpable>
std::string dumped(const Dumpable& value) {
    char* buffer = nullptr;
    std::size_t size = 0;
    // open_memstream writes into a growing malloc buffer; buffer and size are only settled after
    // fclose, so the string is built after it and the buffer released with free.
    std::FILE* out = open_memstream(&buffer, &size);
    value.dump(out);
    std::fclose(out);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

TEST(SceneTree, DumpPrintsTheTreeAndEveryNodeInTheirFormats) {
    SceneTree tree;
    tree.setStartFrame(1);
    tree.setEndFrame(60);
    auto joint = std::make_unique<JointNode>("arm", "body");
    joint->setTranslation(1.5, 2, -3);
    joint->setJointOrientation(0, 90, 0);
    joint->addTranslateKey(0, 1, 0.25);
    joint->addTranslateKey(0, 10, 2);
    joint->addRotateKey(2, 5, 1.5707964);
    tree.addJoint(std::move(joint));
    tree.addJoint(std::make_unique<SceneBase>("plain"));
    // The rotate value 1.5707964 prints as 1.5708, six significant digits, and trans_ and jori_
    // print a w of 0.
    EXPECT_EQ(dumped(tree),
              " ---- DEBUG ---- \n"
              "start, end = 1, 60\n"
              "SceneBase::name_ = arm\n"
              " parent: body\n"
              " JointNode::trans_ = <<1.5 2 -3 0>>\n"
              " JointNode::jori_ = <<0 90 0 0>>\n"
              " JointNode::Translate0 =  1,0.25 // 10,2 //\n"
              " JointNode::Translate1 = \n"
              " JointNode::Translate2 = \n"
              " JointNode::Rotate0 = \n"
              " JointNode::Rotate1 = \n"
              " JointNode::Rotate2 =  5,1.5708 //\n"
              "SceneBase::name_ = plain\n");
}

TEST(SceneTree, ANewJointNodeHasZeroVectorsAndKeysOnlyOnRealAxes) {
    JointNode node("n", "p");
    EXPECT_EQ(node.trans_, Vector4{});
    EXPECT_EQ(node.jori_, Vector4{});
    // Axis 3 and axis -1 are refused with false; only 0, 1 and 2 name an axis, and keys are stored
    // as float.
    EXPECT_FALSE(node.addTranslateKey(3, 0, 0));
    EXPECT_FALSE(node.addRotateKey(-1, 0, 0));
    EXPECT_TRUE(node.addRotateKey(1, 2.1, 0.1));
    EXPECT_EQ(node.Rotate[1].times, (std::vector<float>{2.1f}));
    EXPECT_EQ(node.Rotate[1].values, (std::vector<float>{0.1f}));
}

class CountedNode : public SceneBase {
  public:
    CountedNode(int& liveCount) : SceneBase("counted"), live_(liveCount) { ++live_; }
    ~CountedNode() override { --live_; }

  private:
    // live is declared before the tree in the test, so the counter outlives every node that
    // decrements it.
    int& live_;
};

TEST(SceneTree, ClearingDestroysTheNodesAndKeepsTheFrames) {
    int live = 0;
    SceneTree tree;
    tree.setEndFrame(5);
    tree.addJoint(std::make_unique<CountedNode>(live));
    tree.addJoint(std::make_unique<CountedNode>(live));
    // A null node is not stored: two nodes remain.
    tree.addJoint(nullptr);
    EXPECT_EQ(live, 2);
    EXPECT_EQ(tree.nodes().size(), 2u);
    tree.clearJoints();
    EXPECT_EQ(live, 0);
    EXPECT_TRUE(tree.nodes().empty());
    EXPECT_EQ(tree.end_, 5);
}

TEST(JointNode, ApplyReplacesTranslateAndRotateCurvesWithBakedOnes) {
    JOINT joint("arm");
    joint.translateY = std::make_unique<ANIM>(1);
    joint.translateY->keyValues[0] = 99;
    joint.scaleX = std::make_unique<ANIM>(1);
    joint.scaleX->keyValues[0] = 2;
    const ANIM* scale = joint.scaleX.get();

    JointNode node("arm", "root");
    node.addTranslateKey(0, 0, 1);
    node.addTranslateKey(0, 10, 3);
    node.addRotateKey(2, 0, 3.1415927f);
    EXPECT_EQ(node.apply(joint, 0, 10), 0);

    ASSERT_NE(joint.translateX, nullptr);
    // Frames 0 to 10 inclusive give 11 baked values.
    EXPECT_EQ(joint.translateX->bakedValues.size(), 11u);
    EXPECT_NEAR(joint.translateX->evaluate(0), 1.0, 1e-3);  // flat tangents ease out of key 0
    EXPECT_EQ(joint.translateX->evaluate(10), 3.0);
    EXPECT_GT(joint.translateX->evaluate(5), 1.0);
    // An empty channel replaces the old curve with one that gives 0.
    ASSERT_NE(joint.translateY, nullptr);
    EXPECT_EQ(joint.translateY->keyCount(), 0u);
    EXPECT_EQ(joint.translateY->evaluate(4), 0.0);
    EXPECT_EQ(joint.translateY->evaluate(40), 0.0);
    // The rotate key of 3.1415927 radians reads back as 180 degrees, and scaleX, which has no
    // channel in the node, keeps its old curve object.
    EXPECT_EQ(joint.rotateZ->evaluate(3), 180.0);
    EXPECT_EQ(joint.scaleX.get(), scale);
}

TEST(JointNode, AnEndFrameOfZeroBakesOneEntryAndLaterFramesUseTheKeys) {
    JOINT joint("arm");
    JointNode node("arm", "root");
    node.addTranslateKey(1, 0, 0);
    node.addTranslateKey(1, 20, 10);
    node.apply(joint, 0, 0);
    EXPECT_EQ(joint.translateY->bakedValues.size(), 1u);
    // Frame 10 lies past the single baked entry, so the keys (0, 0) and (20, 10) interpolate
    // linearly to 5.
    EXPECT_DOUBLE_EQ(joint.translateY->evaluate(10), 5.0);  // linear, from the keys
}

}  // namespace
}  // namespace plimbo
