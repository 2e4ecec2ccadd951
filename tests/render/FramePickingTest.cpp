// Picks through whole frames: the pick pass, the pixel under the pointer,
// the action of a right click and the joint of a double click.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "RenderFixture.h"
#include "SceneBuilder.h"
#include "animation/Skeleton.h"

namespace plimbo {
namespace {

using test::addJoint;
using test::makeProxy;
using test::makeQuad;
using test::QuadShape;

struct PlayedAction {
    bool hadNodeName = false;
    std::int32_t index = -1;
    std::string pickName;
};

class RecordingActionPlayer final : public ActionPlayerIF {
  public:
    void playAction(const char* nodeName, std::int32_t actionIndex, const char* pickName) override {
        played.push_back({nodeName != nullptr, actionIndex, pickName != nullptr ? pickName : ""});
    }
    std::vector<PlayedAction> played;
};

// In a 64 x 64 frame of the default view, model x and y of +-50 land on
// columns and rows 16 and 48 (y up in the model, down in the window).
class FramePicking : public test::RenderFixture {
  protected:
    void SetUp() override {
        services.actionPlayer = &player;
        ASSERT_TRUE(makeContext(64, 64));
        scene.model.addMesh(makeQuad("body", {.left = -50,
                                              .bottom = -50,
                                              .right = 50,
                                              .top = 50,
                                              .color = {1.0f, 1.0f, 1.0f, 1.0f}}));
        // Head proxy above the middle, arm proxy on the left.
        scene.model.addMesh(
            makeProxy("headProxy", "head", {.left = -20, .bottom = 10, .right = 20, .top = 50}));
        scene.model.addMesh(
            makeProxy("armProxy", "arm", {.left = -50, .bottom = -30, .right = -30, .top = 0}));
    }

    void pick(std::int32_t mode, int x, int y) {
        scene.viewControl.pickMode = mode;
        mouse.x = static_cast<std::int16_t>(x);
        mouse.y = static_cast<std::int16_t>(y);
        mouse.buttonMessage = mode == 1 ? TrackedButton::Right : TrackedButton::Left;
        render();
    }

    RecordingActionPlayer player;
};

TEST_F(FramePicking, ARightClickOnAProxyPlaysTheActionOfItsPickingName) {
    scene.animation.actions[7].name = "head";
    pick(1, 32, 20);
    ASSERT_EQ(player.played.size(), 1u);
    EXPECT_FALSE(player.played[0].hadNodeName);
    EXPECT_EQ(player.played[0].index, 7);
    EXPECT_EQ(player.played[0].pickName, "headProxy");
    EXPECT_EQ(scene.viewControl.pickMode, 0);
    // The picture handed over is the visible one, not the pick colours.
    const test::Rgba pixel = presenter.rawAt(32, 20);
    EXPECT_EQ(pixel.r, 255);
    EXPECT_EQ(pixel.a, 255);
}

TEST_F(FramePicking, APickingNameWithoutAnActionAndTheBackgroundPlayNothing) {
    scene.animation.actions[7].name = "head";
    pick(1, 20, 40);  // the arm: no action of that name
    pick(1, 2, 2);    // background
    pick(1, 32, 40);  // the shown body only
    EXPECT_TRUE(player.played.empty());
    EXPECT_EQ(scene.viewControl.pickMode, 0);
}

TEST_F(FramePicking, APickWithoutATrackedButtonFindsNothing) {
    scene.animation.actions[7].name = "head";
    scene.viewControl.pickMode = 1;
    mouse.x = 32;
    mouse.y = 20;
    mouse.buttonMessage = TrackedButton::None;
    render();
    EXPECT_TRUE(player.played.empty());
}

TEST_F(FramePicking, ADoubleClickWhileStoppedSelectsTheJointWithItsFreeAxes) {
    JOINT& head = addJoint(scene.model, "head", -1);
    head.limitRotateMin = {-30.0, 0.0, -10.0};
    head.limitRotateMax = {30.0, 0.0, 10.0};
    JOINT& arm = addJoint(scene.model, "arm", -1);  // limits never given
    scene.viewControl.playing = false;

    pick(2, 32, 20);
    EXPECT_EQ(scene.model.selectedJoint, &head);
    EXPECT_EQ(scene.dragAxes, kDragAxisX | kDragAxisZ);
    EXPECT_EQ(scene.viewControl.dragState, 2);
    EXPECT_TRUE(player.played.empty()) << "a double click plays no action";

    pick(2, 20, 40);
    EXPECT_EQ(scene.model.selectedJoint, &arm);
    EXPECT_EQ(scene.dragAxes, 0);
    EXPECT_EQ(scene.viewControl.dragState, 3);
}

TEST_F(FramePicking, APickThatSelectsNothingEndsJointEditing) {
    JOINT& head = addJoint(scene.model, "head", -1);
    head.limitRotateMax = {10.0, 10.0, 10.0};
    struct Case {
        const char* what;
        std::int32_t mode;
        bool playing;
        int x;
        int y;
    };
    const Case cases[] = {
        {"double click on the background", 2, false, 2, 2},
        {"double click while playing", 2, true, 32, 20},
        {"right click", 1, false, 32, 20},
    };
    for (const Case& c : cases) {
        scene.viewControl.playing = false;
        pick(2, 32, 20);
        ASSERT_EQ(scene.model.selectedJoint, &head);
        scene.viewControl.playing = c.playing;
        pick(c.mode, c.x, c.y);
        EXPECT_EQ(scene.model.selectedJoint, nullptr) << c.what;
        EXPECT_EQ(scene.viewControl.dragState, 0) << c.what;
    }
}

TEST_F(FramePicking, AProxyWithoutAJointClearsTheSelectionButKeepsTheDragState) {
    scene.viewControl.playing = false;
    scene.viewControl.dragState = 5;
    pick(2, 32, 20);
    EXPECT_EQ(scene.model.selectedJoint, nullptr);
    EXPECT_EQ(scene.viewControl.dragState, 5);
}

// The pixel read is the one under the pointer, also on the edge rows.
TEST_F(FramePicking, ThePixelUnderThePointerIsReadOnTheTopAndBottomRows) {
    scene.model.addMesh(
        makeProxy("sky", "sky", {.left = -200, .bottom = 52, .right = 200, .top = 200}));
    scene.model.addMesh(
        makeProxy("ground", "ground", {.left = -200, .bottom = -200, .right = 200, .top = -52}));
    scene.animation.actions[1].name = "sky";
    scene.animation.actions[2].name = "ground";
    pick(1, 32, 0);
    pick(1, 32, 63);
    ASSERT_EQ(player.played.size(), 2u);
    EXPECT_EQ(player.played[0].pickName, "sky");
    EXPECT_EQ(player.played[1].pickName, "ground");
}

TEST_F(FramePicking, TheBoundingBoxIsNeverPicked) {
    auto box =
        makeProxy("BBX", "BBX", {.left = -60, .bottom = -60, .right = 60, .top = 60, .z = 10.0f});
    box->isBoundingBox = true;
    scene.model.addMesh(std::move(box));
    addJoint(scene.model, "BBX", -1).limitRotateMax = {1.0, 1.0, 1.0};
    scene.viewControl.playing = false;
    pick(2, 32, 32);
    EXPECT_EQ(scene.model.selectedJoint, nullptr);
    EXPECT_EQ(scene.viewControl.dragState, 0);
}

// Many proxies: the k-th is drawn in pickColorOf(k) and found again. Seen
// from 50 units in a 256 x 64 frame, one unit is about 1.26 pixels.
class ManyProxies : public test::RenderFixture {
  protected:
    static constexpr double kPixelsPerUnit = 32.0 / (50.0 * 0.50952544949442879);

    static int column(double modelX) { return static_cast<int>(128.0 + modelX * kPixelsPerUnit); }
    static int row(double modelY) { return static_cast<int>(32.0 - modelY * kPixelsPerUnit); }

    // `count` proxies: strips 4 units wide from x = -64, 32 to a row, the
    // first row above y = 0, the second below; each with a joint of its own.
    void build(int count) {
        scene.viewTranslation.z = -50.0f;
        for (int k = 0; k < count; ++k) {
            const float left = -64.0f + 4.0f * static_cast<float>(k % 32);
            const float bottom = k < 32 ? 0.0f : -20.0f;
            scene.model.addMesh(makeProxy(
                "proxy" + std::to_string(k), "j" + std::to_string(k),
                {.left = left, .bottom = bottom, .right = left + 4.0f, .top = bottom + 20.0f}));
            addJoint(scene.model, "j" + std::to_string(k), -1).limitRotateMax = {1.0, 0.0, 0.0};
        }
        scene.viewControl.playing = false;
    }

    // The mesh index a double click at the pixel finds, or -1.
    std::int32_t pickAtPixel(int x, int y) {
        scene.viewControl.pickMode = 2;
        scene.viewControl.dragState = 0;
        mouse.x = static_cast<std::int16_t>(x);
        mouse.y = static_cast<std::int16_t>(y);
        mouse.buttonMessage = TrackedButton::Left;
        render();
        return scene.viewControl.dragState - 1;
    }
};

TEST_F(ManyProxies, TheSixtyFourthMeshIsPickedAsIndexSixtyThree) {
    ASSERT_TRUE(makeContext(256, 64));
    build(64);
    // Mesh 63 is the last strip of the lower row, mesh 31 the one above it.
    EXPECT_EQ(pickAtPixel(column(62.0), row(-10.0)), 63);
    EXPECT_EQ(pickAtPixel(column(62.0), row(10.0)), 31);
    EXPECT_EQ(pickAtPixel(column(-62.0), row(10.0)), 0);
    EXPECT_EQ(pickAtPixel(column(70.0), row(10.0)), -1);
}

// Averaged samples of two proxies, or of a proxy and the background, decode
// to some unrelated mesh; the pick pass must not mix them.
TEST_F(ManyProxies, EdgesNeverNameAnUnrelatedMeshWithMultisampling) {
    if (pixelFormatFor(4) == 0) {
        GTEST_SKIP() << "no 4-sample mode";
    }
    ASSERT_TRUE(makeContext(256, 64, 4));
    build(64);
    const int y = row(-10.0);
    for (int x = 0; x < 256; ++x) {
        const std::int32_t k = pickAtPixel(x, y);
        const double modelX = (x + 0.5 - 128.0) / kPixelsPerUnit;
        const int strip = static_cast<int>(std::floor((modelX + 64.0) / 4.0));
        const bool nearby = k == -1 || (k >= 32 && std::abs(k - 32 - strip) <= 1);
        EXPECT_TRUE(nearby) << "column " << x << " found mesh " << k << " over strip " << strip;
    }
    // Across the top edge of the lower row.
    for (int edgeRow = row(1.0); edgeRow <= row(-1.0); ++edgeRow) {
        const std::int32_t k = pickAtPixel(column(58.0), edgeRow);
        EXPECT_TRUE(k == 30 || k == 62) << "row " << edgeRow << ": " << k;
    }
}

}  // namespace
}  // namespace plimbo
