// Which frames of a stopped animation may be left out: every input that can
// change a still picture makes the next frame run, and once that frame ran
// the ones after it are left out again, except for the inputs that move by
// themselves.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "render/StillFrameGate.h"

namespace plimbo {
namespace {

class ConnectedTracker final : public HeadTrackerIF {
  public:
    bool connected() const override { return isConnected; }
    bool poll() override { return isConnected; }
    bool headPosition(float&, float&, float&) const override { return false; }
    bool dotAt(std::size_t, Dot&) const override { return false; }
    bool isConnected = true;
};

class NoFollow final : public MouseFollowIF {
  public:
    void followMouse(SceneState&) override {}
};

// A still character: two meshes, a joint, stopped in the middle of an action.
void fillScene(SceneState& scene) {
    scene.model.addMesh(std::make_unique<MESH>("body"));
    scene.model.addMesh(std::make_unique<MESH>("hat"));
    scene.model.addJoint(std::make_unique<JOINT>("root"));
    scene.animation.startFrame = 10;
    scene.animation.endFrame = 99;
    scene.animation.frame = 42.0;
    scene.gl.width = 240;
    scene.gl.height = 320;
    scene.gl.generation = 1;
    scene.viewControl.playing = false;
}

class StillFrameGateTest : public ::testing::Test {
  protected:
    void SetUp() override { fillScene(scene); }

    SceneState scene;
    MouseState mouse;
    ViewerSettings settings;
    ConnectedTracker tracker;
    NoFollow follow;
    FrameServices services{mouse, settings, &tracker, nullptr, nullptr, &follow, nullptr};
    StillFrameGate gate;
};

TEST_F(StillFrameGateTest, AFrameRunsWhilePlayingAndFirstThenStillFramesAreLeftOut) {
    scene.viewControl.playing = true;
    EXPECT_TRUE(gate.frameNeeded(scene, services));
    gate.frameDrawn(scene, services);
    EXPECT_TRUE(gate.frameNeeded(scene, services)) << "a playing animation moves every frame";

    scene.viewControl.playing = false;
    StillFrameGate fresh;
    EXPECT_TRUE(fresh.frameNeeded(scene, services)) << "nothing drawn yet";
    // The frame that stopped was drawn from the curves, the still one from
    // the joints' own rotation: the first still frame runs.
    EXPECT_TRUE(gate.frameNeeded(scene, services));
    gate.frameDrawn(scene, services);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(gate.frameNeeded(scene, services));
    }
    gate.invalidate();
    EXPECT_TRUE(gate.frameNeeded(scene, services)) << "after a change the gate cannot see";
}

struct StillChange {
    const char* name;
    std::function<void(SceneState&, MouseState&, ViewerSettings&)> apply;
    // Whether the frames after the one that ran are left out again (false
    // for inputs that stay asked for or move by themselves).
    bool settles = true;
};

TEST_F(StillFrameGateTest, EveryInputOfAStillPictureMakesTheNextFrameRun) {
    const std::vector<StillChange> changes = {
        {"refresh request", [](SceneState&, MouseState& m, ViewerSettings&) { m.refresh = true; },
         false},
        {"pick request",
         [](SceneState& s, MouseState&, ViewerSettings&) { s.viewControl.pickMode = 1; }, false},
        {"mouse follow", [](SceneState&, MouseState&, ViewerSettings& v) { v.mouseChase = true; },
         false},
        {"tracked head", [](SceneState&, MouseState&, ViewerSettings& v) { v.headTracking = true; },
         false},
        {"frame stepped",
         [](SceneState& s, MouseState&, ViewerSettings&) { s.animation.frame += 1.0; }},
        {"new action with the same frames",
         [](SceneState& s, MouseState&, ViewerSettings&) { ++s.animation.playCalls; }},
        {"other action frames",
         [](SceneState& s, MouseState&, ViewerSettings&) { s.animation.endFrame = 120; }},
        {"pose reference frame",
         [](SceneState& s, MouseState&, ViewerSettings&) { s.viewControl.startFrame = 5; }},
        {"pitch", [](SceneState& s, MouseState&, ViewerSettings&) { s.rotX = 3.0f; }},
        {"yaw", [](SceneState& s, MouseState&, ViewerSettings&) { s.rotY = -90.0f; }},
        {"view translation",
         [](SceneState& s, MouseState&, ViewerSettings&) { s.viewTranslation.z = -150.0f; }},
        {"new context", [](SceneState& s, MouseState&, ViewerSettings&) { ++s.gl.generation; }},
        {"frame size", [](SceneState& s, MouseState&, ViewerSettings&) { s.gl.width = 120; }},
        {"translucency", [](SceneState&, MouseState&, ViewerSettings& v) { v.translucent = true; }},
        {"equipment hides a mesh",
         [](SceneState& s, MouseState&, ViewerSettings&) { s.model.meshes[1]->shown = false; }},
        {"a dropped file adds a mesh",
         [](SceneState& s, MouseState&, ViewerSettings&) {
             s.model.addMesh(std::make_unique<MESH>("bow"));
         }},
        {"a dropped file adds a light",
         [](SceneState& s, MouseState&, ViewerSettings&) {
             s.model.addLight(std::make_unique<LIGHT>("sun"));
         }},
        {"textures reloaded",
         [](SceneState& s, MouseState&, ViewerSettings&) { s.textureNames[0] = 7; }},
        {"joint selected for editing",
         [](SceneState& s, MouseState&, ViewerSettings&) {
             s.model.selectedJoint = s.model.joints[0].get();
             s.viewControl.dragState = 1;
         }},
        {"drag axes", [](SceneState& s, MouseState&, ViewerSettings&) { s.dragAxes = 2; }},
        {"camera", [](SceneState& s, MouseState&, ViewerSettings&) { s.model.activeCamera = 0; }},
        {"lighting switched on",
         [](SceneState& s, MouseState&, ViewerSettings&) { s.viewControl.lightingOn = true; }},
    };
    for (const StillChange& change : changes) {
        SCOPED_TRACE(change.name);
        SceneState local;
        fillScene(local);
        MouseState localMouse;
        ViewerSettings localSettings;
        FrameServices localServices{localMouse, localSettings, &tracker, nullptr,
                                    nullptr,    &follow,       nullptr};
        StillFrameGate still;
        still.frameDrawn(local, localServices);
        ASSERT_FALSE(still.frameNeeded(local, localServices));

        change.apply(local, localMouse, localSettings);
        EXPECT_TRUE(still.frameNeeded(local, localServices));
        still.frameDrawn(local, localServices);
        EXPECT_EQ(still.frameNeeded(local, localServices), !change.settles);
    }
}

TEST_F(StillFrameGateTest, FollowAndHeadCountOnlyWhenTheFrameWouldUseThem) {
    gate.frameDrawn(scene, services);
    // Without a follow hook the renderer does not turn the character.
    settings.mouseChase = true;
    FrameServices noHook{mouse, settings, &tracker, nullptr, nullptr, nullptr, nullptr};
    EXPECT_FALSE(gate.frameNeeded(scene, noHook));
    settings.mouseChase = false;

    // The setting alone draws the tracker's overlay once; an unconnected
    // tracker gives no head to follow after that.
    settings.headTracking = true;
    tracker.isConnected = false;
    EXPECT_TRUE(gate.frameNeeded(scene, services));
    gate.frameDrawn(scene, services);
    EXPECT_FALSE(gate.frameNeeded(scene, services));
    tracker.isConnected = true;
    EXPECT_TRUE(gate.frameNeeded(scene, services));
}

}  // namespace
}  // namespace plimbo
