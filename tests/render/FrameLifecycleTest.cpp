// The frame around the drawing: the context's creation and release with
// their messages, frames without a context, the transfer to the window,
// the clock, the action sound, mouse follow, the head-tracked view with its
// overlay and the joint-edit marker.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "RenderFixture.h"
#include "SceneBuilder.h"
#include "platform/WindowHandle.h"
#include "render/FramePresentation.h"

namespace plimbo {
namespace {

using test::addJoint;
using test::makeQuad;
using test::Rgba;

// Compares each channel to the expected 0–255 value within the tolerance. The default of 2 absorbs
// rounding in the drawn colour; callers pass 0 to demand an exactly untouched, fully transparent
// pixel.
void expectRgba(const Rgba& actual, int r, int g, int b, int a, int tolerance = 2) {
    EXPECT_NEAR(actual.r, r, tolerance) << "red";
    EXPECT_NEAR(actual.g, g, tolerance) << "green";
    EXPECT_NEAR(actual.b, b, tolerance) << "blue";
    EXPECT_NEAR(actual.a, a, tolerance) << "alpha";
}

// A window handle whose setTitle does nothing. The tests use only its address, which must come
// back as the owner of every message box raised.
class StubWindow final : public platform::WindowHandle {
  public:
    void setTitle(const std::string&) override {}
};

class FrameLifecycle : public test::RenderFixture {
  protected:
    // A white quad from -50 to 50 on both axes, 100 units square. Later checks rely on it covering
    // the centre of the picture.
    void addBody() {
        scene.model.addMesh(makeQuad("body", {.left = -50,
                                              .bottom = -50,
                                              .right = 50,
                                              .top = 50,
                                              .color = {1.0f, 1.0f, 1.0f, 1.0f}}));
    }
    // A frame as the main loop renders it: no forced refresh.
    void frame(std::uint32_t nowMs = 0) { renderFrame(scene, services, nowMs); }

    // Passed to onCreateContext as the window, so message box owners can be compared against its
    // address.
    StubWindow window;
};

TEST_F(FrameLifecycle, AFailedContextIsReportedAndTheProgramRunsOnWithoutGl) {
    // Pixel format 0 makes creation fail. Exactly one message box follows, with an empty caption
    // and this window as owner. The requested width is still stored, but no frame buffer is
    // allocated.
    ASSERT_FALSE(onCreateContext(scene, 64, 64, 0, &window, messageBox, diagnostics));
    ASSERT_EQ(messageBox.shown.size(), 1u);
    EXPECT_EQ(messageBox.shown[0].text, "レンダリングコンテキスト作成失敗");
    EXPECT_EQ(messageBox.shown[0].caption, "");
    EXPECT_EQ(messageBox.shown[0].owner, &window);
    EXPECT_EQ(scene.gl.width, 64);
    EXPECT_TRUE(scene.gl.frameBytes.empty());

    // Everything but GL still happens.
    addBody();
    JOINT& joint = addJoint(scene.model, "root", -1);
    // Rotation rises from 0 at frame 1 to 30 at frame 31, so the expected frame of 31 must yield
    // exactly 30.
    joint.rotateZ = test::curve({{1.0, 0.0}, {31.0, 30.0}});
    scene.animation.startFrame = 1;
    scene.animation.endFrame = 100;
    scene.viewControl.playing = true;
    // A pending pick and drag are set so the frame can be seen to clear them, even though no pick
    // pass can be drawn without GL.
    scene.viewControl.pickMode = 2;
    scene.viewControl.dragState = 4;
    mouse.buttonMessage = TrackedButton::Left;
    mouse.refresh = true;
    // Frame 31 is expected: starting at 1 with the clock at 0, 1000 ms at 30 frames per second
    // adds 30. The pending refresh still leads to no presenter call, because no picture exists.
    frame(1000);
    EXPECT_DOUBLE_EQ(scene.animation.frame, 31.0);
    EXPECT_EQ(scene.deformNeeded, 1);
    EXPECT_DOUBLE_EQ(joint.currentRotate[2], 30.0);
    EXPECT_EQ(scene.viewControl.pickMode, 0);
    EXPECT_EQ(scene.viewControl.dragState, 0);
    EXPECT_EQ(presenter.calls, 0);

    // The window was bound, so only the missing context is reported.
    releaseContext(scene, messageBox);
    ASSERT_EQ(messageBox.shown.size(), 2u);
    EXPECT_EQ(messageBox.shown[1].text, "Release HGLRC Failed....");
    EXPECT_EQ(messageBox.shown[1].caption, "ERROR");
    EXPECT_EQ(messageBox.shown[1].owner, &window);
}

TEST_F(FrameLifecycle, ReleasingWhatWasNeverMadeReportsBoth) {
    // With nothing created, both releases fail. The messages come in order, context first and then
    // device, and both carry the "ERROR" caption.
    releaseContext(scene, messageBox);
    ASSERT_EQ(messageBox.shown.size(), 2u);
    EXPECT_EQ(messageBox.shown[0].text, "Release HGLRC Failed....");
    EXPECT_EQ(messageBox.shown[1].text, "Release HDC Failed....");
    EXPECT_EQ(messageBox.shown[1].caption, "ERROR");
}

TEST_F(FrameLifecycle, AContextIsMadeWithItsStateAndTexturesAndReleasedQuietly) {
    // A texture name with no loaded texture behind it takes slot 0. The embedded 1 x 1 texture is
    // named second and takes slot 1.
    scene.model.addTextureName("missing.tga");
    auto texture = std::make_unique<TEXTURE>("embedded.tga");
    ASSERT_TRUE(texture->allocatePixels(1, 1));
    scene.model.addTexture(std::move(texture));
    scene.model.addTextureName("embedded.tga");
    // A temporary file takes the creation diagnostics and is closed right after the call.
    std::FILE* sink = std::tmpfile();
    // A 48 x 64 window gives aspect 48 / 64 = 0.75 and an RGBA frame buffer of 48 * 64 * 4 = 12288
    // bytes.
    ASSERT_TRUE(onCreateContext(scene, 48, 64, pixelFormatFor(1), &window, messageBox, sink));
    std::fclose(sink);
    EXPECT_TRUE(messageBox.shown.empty());
    EXPECT_DOUBLE_EQ(scene.gl.aspect, 0.75);
    EXPECT_EQ(scene.gl.frameBytes.size(), 48u * 64u * 4u);
    std::array<GLint, 4> viewport{};
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    EXPECT_EQ(viewport, (std::array<GLint, 4>{0, 0, 48, 64}));
    EXPECT_EQ(scene.textureNames[0], kNoTexture);
    EXPECT_EQ(glIsTexture(scene.textureNames[1]), GL_TRUE);

    // A full release raises no message, drops the context, zeroes the GL texture name in slot 1
    // and frees the frame buffer.
    releaseContext(scene, messageBox);
    EXPECT_TRUE(messageBox.shown.empty());
    EXPECT_FALSE(scene.gl.hasContext());
    EXPECT_EQ(scene.textureNames[1], 0u);
    EXPECT_TRUE(scene.gl.frameBytes.empty());
}

TEST_F(FrameLifecycle, AFrameIsHandedOverOnlyWhenSomethingChanged) {
    ASSERT_TRUE(makeContext(32, 32));
    addBody();
    // frame() does not force a refresh. The presenter is called only when the refresh flag is set
    // or joints were processed.
    frame();
    EXPECT_EQ(presenter.calls, 0) << "no joints and no refresh: the window keeps its image";
    mouse.refresh = true;
    frame();
    EXPECT_EQ(presenter.calls, 1);
    // The frame consumes the refresh flag, so the next frame without joints presents nothing.
    EXPECT_FALSE(mouse.refresh);
    frame();
    EXPECT_EQ(presenter.calls, 1);
    // Every joint pass counts as a change.
    addJoint(scene.model, "root", -1);
    // With a joint present each frame presents: 1 earlier call plus these 2 makes 3.
    frame();
    frame();
    EXPECT_EQ(presenter.calls, 3);
    EXPECT_EQ(presenter.width, 32);
    EXPECT_EQ(presenter.bytes.size(), 32u * 32u * 4u);
}

TEST_F(FrameLifecycle, TheTranslucentSettingLowersTheWindowsConstantAlpha) {
    ASSERT_TRUE(makeContext(32, 32));
    addBody();
    render();
    // The window's constant alpha is 255 by default and 160 with the translucent setting. The
    // picture's own pixels are left as they are.
    EXPECT_EQ(presenter.alpha, 255);
    settings.translucent = true;
    render();
    EXPECT_EQ(presenter.alpha, 160);
    // The pixels themselves keep their own alpha.
    EXPECT_EQ(presenter.rawAt(16, 16).a, 255);
}

TEST_F(FrameLifecycle, TheClockRunsOnlyWhilePlaying) {
    ASSERT_TRUE(makeContext(16, 16));
    scene.animation.startFrame = 1;
    scene.animation.endFrame = 100;
    // The clock starts at 5000 ms. 300 ms later, at 30 frames per second from start frame 1, gives
    // 1 + 9 = 10.
    scene.animation.resetClock(5000);
    scene.viewControl.playing = true;
    frame(5000 + 300);
    EXPECT_NEAR(scene.animation.frame, 10.0, 1e-9);
    scene.viewControl.playing = false;
    // While stopped, a further 600 ms leaves the frame at 10.
    frame(5000 + 900);
    EXPECT_NEAR(scene.animation.frame, 10.0, 1e-9);
}

// Records each buffer call in order so the tests can check the exact sequence. It always reports
// that it is not playing.
class RecordingBuffer final : public platform::AudioBuffer {
  public:
    explicit RecordingBuffer(std::vector<std::string>& log) : log_(log) {}
    void play() override { log_.push_back("play"); }
    void stop() override { log_.push_back("stop"); }
    void rewind() override { log_.push_back("rewind"); }
    bool isPlaying() const override { return false; }

  private:
    std::vector<std::string>& log_;
};

TEST_F(FrameLifecycle, TheCuedActionSoundRestartsOnceUnlessQuiet) {
    ASSERT_TRUE(makeContext(16, 16));
    SoundBank sounds;
    std::vector<std::string> log;
    // Slot 3 of the bank matches soundSlot below. The log is shared with the test through a
    // reference.
    sounds.buffers[3] = std::make_unique<RecordingBuffer>(log);
    services.sounds = &sounds;
    scene.animation.soundSlot = 3;
    scene.viewControl.actionSounds = true;
    scene.viewControl.playing = true;

    scene.animation.soundCue = true;
    frame();
    // A cue stops and rewinds the buffer, rewinds it again, then plays it. The cue is cleared so
    // the next frame does nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"stop", "rewind", "rewind", "play"}));
    EXPECT_FALSE(scene.animation.soundCue);
    frame();
    EXPECT_EQ(log.size(), 4u) << "a cue plays once";

    log.clear();
    settings.quiet = true;
    scene.animation.soundCue = true;
    frame();
    // In quiet mode the buffer is still stopped and rewound, but play is skipped.
    EXPECT_EQ(log, (std::vector<std::string>{"stop", "rewind"}));

    log.clear();
    settings.quiet = false;
    scene.animation.soundCue = true;
    scene.viewControl.playing = false;
    frame();
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(scene.animation.soundCue) << "the cue waits for the clock to run";

    // A slot outside the bank is ignored.
    scene.viewControl.playing = true;
    // The cue is cleared even though -1 names no buffer and nothing is logged.
    scene.animation.soundSlot = -1;
    frame();
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(scene.animation.soundCue);
}

class CountingMouseFollow final : public MouseFollowIF {
  public:
    // Each call adds 10 degrees to rotY, so two frames with the setting on give 20.
    void followMouse(SceneState& scene) override {
        ++calls;
        scene.rotY += 10.0f;
    }
    int calls = 0;
};

TEST_F(FrameLifecycle, MouseFollowRunsEachFrameOnlyWithTheSetting) {
    ASSERT_TRUE(makeContext(16, 16));
    CountingMouseFollow follow;
    services.mouseFollow = &follow;
    frame();
    EXPECT_EQ(follow.calls, 0);
    settings.mouseChase = true;
    frame();
    frame();
    EXPECT_EQ(follow.calls, 2);
    EXPECT_FLOAT_EQ(scene.rotY, 20.0f);
}

class FixedHeadTracker final : public HeadTrackerIF {
  public:
    // isConnected drives both connected() and poll(). poll() counts every call so tests can check
    // how often a frame polls.
    bool connected() const override { return isConnected; }
    bool poll() override {
        ++polls;
        return isConnected;
    }
    // When no head is found this returns false and leaves the outputs as the caller set them.
    bool headPosition(float& x, float& y, float& z) const override {
        if (!found) {
            return false;
        }
        x = head[0];
        y = head[1];
        z = head[2];
        return true;
    }
    // Copies the stored dot and reports that dot's own found flag.
    bool dotAt(std::size_t index, Dot& dot) const override {
        dot = dots[index];
        return dot.found;
    }

    bool isConnected = true;
    bool found = true;
    // The head position used by the off-axis test: 0.1 right, 0.05 up and 2 units in front of the
    // window.
    std::array<float, 3> head{0.1f, 0.05f, 2.0f};
    std::array<Dot, kDotCount> dots{};
    int polls = 0;
};

// glGetDoublev returns the matrix in column-major order, so element (row, column) sits at column *
// 4 + row.
std::array<GLdouble, 16> currentMatrix(GLenum which) {
    std::array<GLdouble, 16> m{};
    glGetDoublev(which, m.data());
    return m;
}

class HeadTracking : public FrameLifecycle {
  protected:
    // The tracker and the setting are installed before the 240 x 320 context is made. The aspect
    // is then 240 / 320 = 0.75, matching defaultProjection.
    void SetUp() override {
        services.headTracker = &tracker;
        settings.headTracking = true;
        ASSERT_TRUE(makeContext(240, 320));
        addBody();
    }

    // The projection the default view would have.
    std::array<GLdouble, 16> defaultProjection() {
        // Builds the default view on the projection stack between a push and a pop. The current
        // matrix is therefore unchanged when the copy is returned.
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        gluPerspective(54.0, 0.75, 100.0, 600.0);
        glTranslatef(0.0f, 0.0f, -200.0f);
        const auto m = currentMatrix(GL_PROJECTION_MATRIX);
        glPopMatrix();
        return m;
    }

    FixedHeadTracker tracker;
};

TEST_F(HeadTracking, AHeadInFrontGivesTheOffAxisFrustumAndIsPolledOncePerFrame) {
    render();
    // One render polls a connected tracker exactly once.
    EXPECT_EQ(tracker.polls, 1);
    // Seen from the head at (0.1, 0.05, 2), the window (0.75 x 1, centred)
    // must fill the picture exactly: each of its corners, taken relative to
    // the head, lands on the matching corner of the normalised picture.
    const auto projection = currentMatrix(GL_PROJECTION_MATRIX);
    for (const double cornerX : {-0.375, 0.375}) {
        for (const double cornerY : {-0.5, 0.5}) {
            // The corner is taken relative to the head. The window lies 2 units in front, hence z
            // = -2 in eye space.
            const double eye[4] = {cornerX - 0.1, cornerY - 0.05, -2.0, 1.0};
            double clip[4] = {};
            for (std::size_t row = 0; row < 4; ++row) {
                for (std::size_t column = 0; column < 4; ++column) {
                    // Multiplies the column-major matrix by the eye-space point to get clip
                    // coordinates.
                    clip[row] += projection[column * 4 + row] * eye[column];
                }
            }
            SCOPED_TRACE(::testing::Message() << "corner " << cornerX << ", " << cornerY);
            ASSERT_GT(clip[3], 0.0);
            // Dividing by w gives the normalised position. The corner at x -0.375 must land on -1
            // and the one at 0.375 on +1.
            EXPECT_NEAR(clip[0] / clip[3], cornerX < 0 ? -1.0 : 1.0, 1e-5);
            EXPECT_NEAR(clip[1] / clip[3], cornerY < 0 ? -1.0 : 1.0, 1e-5);
        }
    }
    // The near and far planes, 0.5 and 600, map to depths -1 and 1.
    for (const auto& [distance, depth] : {std::pair{0.5, -1.0}, std::pair{600.0, 1.0}}) {
        // The point lies on the view axis, so only elements 10 and 14 feed clip z, and 11 and 15
        // feed clip w.
        const double clipZ = projection[10] * -distance + projection[14];
        const double clipW = projection[11] * -distance + projection[15];
        EXPECT_NEAR(clipZ / clipW, depth, 1e-5) << "distance " << distance;
    }
    // Scaled to 1/75, the body (100 units) fills about two thirds of the
    // picture height seen from 2 picture heights: its middle is drawn.
    expectRgba(presenter.rawAt(120, 200), 255, 255, 255, 255);
}

TEST_F(HeadTracking, WithoutAHeadOrAConnectionTheDefaultViewIsUsed) {
    // With no head found, the default view is used whether or not the tracker is connected.
    for (const bool connectedRemote : {true, false}) {
        tracker.isConnected = connectedRemote;
        tracker.found = false;  // headPosition leaves (0, 0, 0)
        render();
        const auto actual = currentMatrix(GL_PROJECTION_MATRIX);
        const auto expected = defaultProjection();
        for (std::size_t i = 0; i < 16; ++i) {
            EXPECT_NEAR(actual[i], expected[i], 1e-6) << "element " << i;
        }
    }
    // Only the connected pass polls, so the count is 1 over both passes.
    EXPECT_EQ(tracker.polls, 1) << "a disconnected tracker is not polled";
}

TEST_F(HeadTracking, TheOverlayShowsTheCamerasDotsInTheTopLeftCorner) {
    tracker.dots[0] = {500, 300, 2, true};
    tracker.dots[1] = {200, 600, 3, false};  // not found: not drawn
    tracker.dots[3] = {900, 100, 1, true};
    render();
    expectRgba(presenter.rawAt(5, 70), 0, 0, 0, 255);     // the black camera image
    // Camera coordinates are divided by 10, so dot 0 at (500, 300) lands on pixel (50, 30).
    expectRgba(presenter.rawAt(50, 30), 0, 255, 0, 255);  // dot 0: (500, 300) / 10
    // Dot 0 has size 2, so its half-width is 4 and (53, 33) is still inside it.
    expectRgba(presenter.rawAt(53, 33), 0, 255, 0, 255);  // half-width 2 * size
    expectRgba(presenter.rawAt(20, 60), 0, 0, 0, 255);    // dot 1 is not found
    expectRgba(presenter.rawAt(90, 10), 0, 255, 0, 255);
    expectRgba(presenter.rawAt(110, 10), 255, 255, 255, 255);  // the body, right of it
    // Depth testing comes back on after the overlay.
    EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), GL_TRUE);
    settings.headTracking = false;
    render();
    // With tracking off there is no overlay, so the pixel stays fully transparent. Tolerance 0
    // demands that exactly.
    expectRgba(presenter.rawAt(5, 70), 0, 0, 0, 0, 0);
}

TEST_F(FrameLifecycle, TheJointEditMarkerShowsWhileADragIsActive) {
    // The marker lives in a quarter-size overlay at (5..13, 87..95).
    ASSERT_TRUE(makeContext(240, 400));
    // A nonzero dragState shows the red marker (204, 0, 0). Pixel (60, 360) lies outside it and
    // stays transparent.
    scene.viewControl.dragState = 1;
    render();
    expectRgba(presenter.rawAt(30, 360), 204, 0, 0, 255);
    expectRgba(presenter.rawAt(60, 360), 0, 0, 0, 0, 0);
    scene.viewControl.dragState = 0;
    render();
    expectRgba(presenter.rawAt(30, 360), 0, 0, 0, 0, 0);
}

TEST_F(FrameLifecycle, TheJointEditMarkerShowsOverASingleSidedCharacterAtEverySize) {
    // A single-sided body last leaves face culling on, and covers the
    // marker's corner; at the smaller sizes the marker's usual place lies
    // below the window's bottom edge.
    struct Size {
        int width;
        int height;
    };
    addBody();
    // Zero marks the body as single-sided.
    scene.model.meshes.back()->doubleSided = 0;
    scene.viewControl.dragState = 1;
    for (const Size size : {Size{240, 320}, Size{120, 160}, Size{240, 400}, Size{480, 640}}) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        // Each size gets a fresh context, which is released at the end of the loop so the next
        // size starts clean.
        ASSERT_TRUE(makeContext(size.width, size.height));
        render();
        int red = 0;
        int bottom = -1;
        for (int y = 0; y < size.height; ++y) {
            for (int x = 0; x < size.width; ++x) {
                const Rgba c = presenter.rawAt(x, y);
                // Counts marker-red pixels, allowing the small rounding that expectRgba also
                // allows. Rows grow downward, so bottom ends as the lowest red row.
                if (c.r >= 200 && c.r <= 208 && c.g <= 2 && c.b <= 2 && c.a == 255) {
                    ++red;
                    bottom = y;
                }
            }
        }
        // The whole 32 x 32 square, a little above the bottom edge.
        EXPECT_EQ(red, 32 * 32);
        // The lowest red row must sit more than 4 rows above the window's last row, and the body
        // must still fill the centre.
        EXPECT_LT(bottom, size.height - 4);
        expectRgba(presenter.rawAt(size.width / 2, size.height / 2), 255, 255, 255, 255);
        releaseContext(scene, messageBox);
    }
}

}  // namespace
}  // namespace plimbo
