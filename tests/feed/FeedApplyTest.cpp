/*
 * Tests how a downloaded document is applied. downloadFeed, driven synchronously through a fake
 * HTTP client, fills the feed records, shows error boxes, binds joints onto the character model,
 * merges actions and random timing, and, for the drop variant, dumps what it read. FeedWorld
 * bundles the feed, model, view, animation state, message box and captured streams. A second group
 * checks that PreparedBinding, which works from a snapshot of the model and view and installs
 * later, gives exactly what bindJoints gives directly, and refuses to install once the model, the
 * view or the stop token changed.
 */
#include "feed/FeedApply.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FeedTestSupport.h"
#include "animation/JointBinding.h"
#include "feed/PreparedBinding.h"

namespace plimbo {
namespace {

using testing::FakeHttpClient;
using testing::FeedWorld;

constexpr const char* kUrl = "http://feeds.test/doc";

// The hip joint matches a model joint and ghost matches none. Of the anims, key 5 replaces an
// existing action, 1200 lies past the end, and -1 is not applied.
const std::string kAnimationDocument =
    "<plimbo><animation-data start=\"0\" end=\"20\"/>"
    "<joint name=\"hip\"><translatex num=\"2\">0 1 20 3</translatex></joint>"
    "<joint name=\"ghost\"><translatex num=\"1\">0 9</translatex></joint>"
    "<anim key=\"5\" name=\"wave\" start=\"30\" end=\"60\"/>"
    "<anim key=\"1200\" name=\"far\" start=\"1\" end=\"2\"/>"
    "<anim key=\"-1\" name=\"skipped\"/></plimbo>";

class SynchronousDownload : public ::testing::Test {
  protected:
    void download(const std::string& url, FeedVariant variant = FeedVariant::kStandard) {
        world.feed.downloadFeed(url, variant, world.targets);
    }

    FakeHttpClient http;
    FeedWorld world{&http};
};

TEST_F(SynchronousDownload, TransportFailuresShowOneBoxUnlessDropped) {
    // The first download sets a title, so the test can see the later failure clear it.
    http.reply(kUrl, "<c><title>kept?</title></c>");
    download(kUrl);
    ASSERT_EQ(world.title(0), "kept?");
    download("http://feeds.test/missing");
    ASSERT_EQ(world.messageBox.shown.size(), 1u);
    const platform::MessageBoxRequest& box = world.messageBox.shown[0];
    EXPECT_EQ(box.text, "URLが間違っているようです");
    EXPECT_EQ(box.caption, "Plimbo Error");
    EXPECT_EQ(box.owner, nullptr);
    EXPECT_EQ(box.buttons, platform::MessageButtons::Ok);
    // The session had opened, so the feed is empty now.
    EXPECT_EQ(world.feed.feedRecordCount(), 1u);
    EXPECT_EQ(world.title(0), "");

    // The drop variant shows no box for the same transport failure.
    download("http://feeds.test/missing", FeedVariant::kDrop);
    EXPECT_EQ(world.messageBox.shown.size(), 1u);
}

TEST_F(SynchronousDownload, OtherFailuresShowTheSecondMessage) {
    // The fake client throws instead of replying. Both the standard and the drop variants then
    // show the same second message.
    http.throwOnGet("out of luck");
    download(kUrl);
    download(kUrl, FeedVariant::kDrop);
    EXPECT_EQ(world.messages(),
              (std::vector<std::string>{"HTTP/XMLでエラー発生", "HTTP/XMLでエラー発生"}));
}

TEST_F(SynchronousDownload, AnAnimationDocumentBindsJointsAndAddsActions) {
    // The sound slot is preset, so the test can see that the replacement overwrites it with -1.
    world.animation.actions[5].soundSlot = 3;
    http.reply(kUrl, kAnimationDocument);
    download(kUrl);
    EXPECT_TRUE(world.messageBox.shown.empty());
    EXPECT_EQ(world.feed.feedRecordCount(), 1u);
    // Joints: hip takes the keys (baked from the start frame 1 to 20), arm
    // keeps its curve, ghost matches nothing.
    const JOINT& hip = *world.model.jointAt(0);
    EXPECT_NEAR(hip.translateX->evaluate(0), 1.0, 1e-3);
    EXPECT_EQ(hip.translateX->evaluate(20), 3.0);
    // 21 baked values cover frames 0 to 20 inclusive.
    EXPECT_EQ(hip.translateX->bakedValues.size(), 21u);
    EXPECT_EQ(hip.rotateX->evaluate(7), 0.0);
    // The second model joint keeps the value 50 that the document never sets.
    EXPECT_EQ(world.model.jointAt(1)->translateX->evaluate(3), 50.0);
    EXPECT_EQ(world.diagnostics.text(), "   ↑整合がとれてないよ\n");
    EXPECT_EQ(world.view.endFrame, 20);
    // One scene-tree node per joint element, ghost included.
    EXPECT_EQ(world.model.sceneTree.nodes().size(), 2u);
    EXPECT_EQ(world.model.sceneTree.end_, 20);
    // Actions: 5 replaced whole, 1200 appended as record 1000, -1 skipped.
    EXPECT_EQ(world.animation.actions[5].name, "wave");
    EXPECT_EQ(world.animation.actions[5].soundSlot, -1);
    EXPECT_EQ(world.animation.actions[5].startFrame, 30);
    // Key 1200 does not create index 1200; it is appended as record 1000, making 1001 records.
    ASSERT_EQ(world.animation.actions.size(), 1001u);
    EXPECT_EQ(world.animation.actions[1000].name, "far");
    // All three anim elements are listed as downloaded, including the -1 that was not applied.
    EXPECT_EQ(world.animation.downloadedActions.size(), 3u);
}

TEST_F(SynchronousDownload, RandomTimingIsAppliedOnlyWhenPositiveAndNotForDrops) {
    world.animation.randomMax = 7;
    world.animation.randomTime = 8;
    world.animation.randomJitter = 9;
    http.reply("http://feeds.test/zero",
               "<a><animation-set randomMax=\"0\" randomTime=\"1\"/></a>");
    // randomMax of 0 is not positive, so none of the preset values change.
    download("http://feeds.test/zero");
    EXPECT_EQ(world.animation.randomMax, 7);
    EXPECT_EQ(world.animation.randomTime, 8);

    http.reply("http://feeds.test/three",
               "<a><animation-set randomMax=\"3\" randomTime=\"30\" randomJitter=\"4\"/></a>");
    download("http://feeds.test/three", FeedVariant::kDrop);
    EXPECT_EQ(world.animation.randomMax, 7);
    // The drop stores the timing without applying it.
    EXPECT_EQ(world.feed.randomParamsOf(), (RandomParams{3, 30, 4}));

    download("http://feeds.test/three");
    EXPECT_EQ(world.animation.randomMax, 3);
    EXPECT_EQ(world.animation.randomTime, 30);
    EXPECT_EQ(world.animation.randomJitter, 4);
    // The timing outlives its document: a later download without it applies
    // it again.
    world.animation.randomMax = 1;
    http.reply(kUrl, "<c><title>plain</title></c>");
    download(kUrl);
    EXPECT_EQ(world.animation.randomMax, 3);
}

TEST_F(SynchronousDownload, ARefusedDropEmptiesTheDownloadedListsSilently) {
    // An old joint and action are preloaded, so the refusal must be seen clearing them.
    world.model.sceneTree.addJoint(std::make_unique<JointNode>("old", "none"));
    world.animation.downloadedActions.push_back(DownloadedAction{1, "old", 0, 1});
    // Text that is not an address sends no request, shows no box and writes no dump, yet still
    // empties both lists.
    download("plain words", FeedVariant::kDrop);
    EXPECT_TRUE(world.model.sceneTree.nodes().empty());
    EXPECT_TRUE(world.animation.downloadedActions.empty());
    EXPECT_TRUE(world.messageBox.shown.empty());
    EXPECT_TRUE(http.requests().empty());
    EXPECT_EQ(world.dump.text(), "");
}

TEST_F(SynchronousDownload, ADroppedDocumentDumpsTheFeedAndTheTree) {
    http.reply(kUrl,
               "<c><title>T</title><animation-data start=\"2\" end=\"8\"/>"
               "<joint name=\"arm\" parent=\"hip\"><rotatey num=\"1\">4 0.5</rotatey></joint></c>");
    download(kUrl, FeedVariant::kDrop);
    EXPECT_EQ(world.dump.text(),
              "  TITLE: T\n  DESC:  \n  LINK:  \n  DATE:  \n  JOINT: \n  ANIM: \n"
              "---------------------------------------\n"
              " ---- DEBUG ---- \nstart, end = 2, 8\n"
              "SceneBase::name_ = arm\n parent: hip\n"
              " JointNode::trans_ = <<0 0 0 0>>\n JointNode::jori_ = <<0 0 0 0>>\n"
              " JointNode::Translate0 = \n JointNode::Translate1 = \n JointNode::Translate2 = \n"
              " JointNode::Rotate0 = \n JointNode::Rotate1 =  4,0.5 //\n JointNode::Rotate2 = \n");
    // The end frame comes from the dropped document's animation range.
    EXPECT_EQ(world.view.endFrame, 8);
}

TEST_F(SynchronousDownload, ADocumentWithoutAnimationDataKeepsTheTreeFrameRange) {
    world.model.sceneTree.setEndFrame(40);
    http.reply(kUrl, "<a><joint name=\"hip\"><translatex num=\"1\">0 2</translatex></joint></a>");
    download(kUrl);
    EXPECT_EQ(world.view.endFrame, 40);
    // Without animation-data, baking uses the preset range: 41 values for frames 0 to 40.
    EXPECT_EQ(world.model.jointAt(0)->translateX->bakedValues.size(), 41u);
}

// Builds the same nodes for a SceneTree and for a PreparedBinding.
std::vector<std::unique_ptr<JointNode>> sampleNodes() {
    // Two nodes share the name hip, one with translate keys and one with rotate keys. ghost and
    // nobody match no model joint, so binding has duplicates and misses to warn about.
    std::vector<std::unique_ptr<JointNode>> nodes;
    auto add = [&nodes](const char* name) -> JointNode& {
        nodes.push_back(std::make_unique<JointNode>(name, "p"));
        return *nodes.back();
    };
    JointNode& first = add("hip");
    first.addTranslateKey(0, 0, 5);
    first.addTranslateKey(0, 10, 6);
    add("ghost").addTranslateKey(1, 0, 1);
    JointNode& second = add("hip");
    second.addRotateKey(2, 0, 1.0);
    second.addRotateKey(2, 12, -1.0);
    add("arm").addTranslateKey(2, 3, 7);
    add("nobody");
    return nodes;
}

// Three model joints, two of them named hip, each with a one-key translateX curve of 50. Channels
// the document leaves alone show as 50.
void addJoints(CharacterModel& model) {
    for (const char* name : {"hip", "arm", "hip"}) {
        auto joint = std::make_unique<JOINT>(name);
        joint->translateX = std::make_unique<ANIM>(1);
        joint->translateX->keyValues[0] = 50.0;
        model.addJoint(std::move(joint));
    }
}

TEST(PreparedBindingTest, GivesTheCurvesAndWarningsOfBindingNodeByNode) {
    CharacterModel expectedModel;
    CharacterModel preparedModel;
    addJoints(expectedModel);
    addJoints(preparedModel);
    ViewControl expectedView;
    expectedView.startFrame = 1;
    ViewControl preparedView = expectedView;

    // Both models get identical joints. One is bound directly with bindJoints, and the other
    // through prepare and install, using the same end frame of 15.
    for (auto& node : sampleNodes()) {
        expectedModel.sceneTree.addJoint(std::move(node));
    }
    expectedModel.sceneTree.setEndFrame(15);
    testing::CapturedStream expectedWarnings;
    bindJoints(expectedModel, expectedView, expectedWarnings.file());

    // nodes owns the JointNodes and stays alive while the binding holds raw pointers to them.
    const auto nodes = sampleNodes();
    std::vector<const JointNode*> pointers;
    for (const auto& node : nodes) {
        pointers.push_back(node.get());
    }
    PreparedBinding binding;
    binding.prepare(PreparedBinding::snapshotOf(preparedModel, preparedView), pointers, 15);
    testing::CapturedStream preparedWarnings;
    ASSERT_TRUE(binding.install(preparedModel, preparedView, preparedWarnings.file()));

    EXPECT_EQ(preparedWarnings.text(), expectedWarnings.text());
    EXPECT_EQ(preparedView.endFrame, expectedView.endFrame);
    for (std::size_t j = 0; j < 3; ++j) {
        const JOINT& want = *expectedModel.jointAt(static_cast<std::int32_t>(j));
        const JOINT& got = *preparedModel.jointAt(static_cast<std::int32_t>(j));
        const ANIM* wanted[] = {want.translateX.get(), want.translateY.get(), want.translateZ.get(),
                                want.rotateX.get(),    want.rotateY.get(),    want.rotateZ.get()};
        const ANIM* gotten[] = {got.translateX.get(), got.translateY.get(), got.translateZ.get(),
                                got.rotateX.get(),    got.rotateY.get(),    got.rotateZ.get()};
        for (int c = 0; c < 6; ++c) {
            // A channel must exist in both models or in neither. Values are then compared from
            // frame -1 to 20, outside the 15-frame range as well.
            ASSERT_EQ(wanted[c] == nullptr, gotten[c] == nullptr) << j << " " << c;
            for (std::int32_t frame = -1; frame <= 20 && wanted[c] != nullptr; ++frame) {
                EXPECT_EQ(gotten[c]->evaluate(frame), wanted[c]->evaluate(frame))
                    << "joint " << j << " channel " << c << " frame " << frame;
            }
        }
    }
}

TEST(PreparedBindingTest, RefusesAModelThatChangedSincePreparing) {
    CharacterModel model;
    addJoints(model);
    ViewControl view;
    const auto nodes = sampleNodes();
    const std::vector<const JointNode*> pointers{nodes[0].get()};
    PreparedBinding binding;
    binding.prepare(PreparedBinding::snapshotOf(model, view), pointers, 10);
    // A joint added after the snapshot makes install refuse, and the model's existing curve is
    // left untouched.
    model.addJoint(std::make_unique<JOINT>("late"));
    EXPECT_FALSE(binding.install(model, view, stderr));
    EXPECT_EQ(model.jointAt(0)->translateX->evaluate(5), 50.0);

    binding.prepare(PreparedBinding::snapshotOf(model, view), pointers, 10);
    // Changing only the view's start frame is also enough to make install refuse.
    view.startFrame = 3;
    EXPECT_FALSE(binding.install(model, view, stderr));

    std::stop_source stop;
    stop.request_stop();
    // A stop requested before prepare makes install refuse as well.
    binding.prepare(PreparedBinding::snapshotOf(model, view), pointers, 10, stop.get_token());
    EXPECT_FALSE(binding.install(model, view, stderr));
}

}  // namespace
}  // namespace plimbo
