#include "render/FrameProjection.h"

#include <gtest/gtest.h>

#include <limits>

#include "SceneBuilder.h"
#include "render/SceneState.h"

namespace plimbo {
namespace {

using Kind = FrameProjection::Kind;

class Projection : public testing::Test {
  protected:
    CAMERA& addCamera(double z, double fieldOfView = 37.84) {
        auto camera = std::make_unique<CAMERA>("persp");
        camera->translateZ = test::constant(z);
        camera->verticalFieldOfView = fieldOfView;
        CAMERA& ref = *camera;
        scene.model.addCamera(std::move(camera));
        scene.model.activeCamera = 0;
        return ref;
    }

    FrameProjection choose(const HeadPosition& head = {}) {
        return chooseProjection(scene, head, 1);
    }

    SceneState scene;
};

TEST_F(Projection, TheDefaultViewStartsAHundredUnitsInFrontOfTheTranslation) {
    struct Case {
        float viewZ;
        double nearPlane;
        double farPlane;
    };
    const Case cases[] = {
        {0.0f, 1.0, 501.0},  // raised to 1
        {-200.0f, 100.0, 600.0},
        {-100.5f, 1.0, 501.0},  // trunc(0.5) = 0, raised to 1
        {-350.75f, 250.0, 750.0},
    };
    for (const Case& c : cases) {
        scene.viewTranslation.z = c.viewZ;
        const FrameProjection projection = choose();
        EXPECT_EQ(projection.kind, Kind::kDefault);
        EXPECT_EQ(projection.fieldOfView, 54.0);
        EXPECT_EQ(projection.nearPlane, c.nearPlane) << "z " << c.viewZ;
        EXPECT_EQ(projection.farPlane, c.farPlane) << "z " << c.viewZ;
    }
}

TEST_F(Projection, TheCameraSeesSixHundredUnitsFromTwoHundredInFrontOfItsDistance) {
    struct Case {
        double cameraZ;
        float viewZ;
        double nearPlane;
    };
    const Case cases[] = {
        {300.0, 0.0f, 100.0},   {400.9, 0.0f, 200.0},
        {300.0, -50.0f, 150.0}, {200.5, 0.0f, 1.0},  // distance below 201: near 1
        {150.0, 0.0f, 1.0},     {100.0, -50.0f, 1.0},
    };
    CAMERA& camera = addCamera(0.0);
    for (const Case& c : cases) {
        camera.translateZ = test::constant(c.cameraZ);
        scene.viewTranslation.z = c.viewZ;
        const FrameProjection projection = choose();
        ASSERT_EQ(projection.kind, Kind::kCamera);
        EXPECT_EQ(projection.camera, &camera);
        EXPECT_EQ(projection.fieldOfView, 37.84);
        EXPECT_EQ(projection.cameraZ, c.cameraZ);
        EXPECT_EQ(projection.nearPlane, c.nearPlane) << "camera z " << c.cameraZ;
        EXPECT_EQ(projection.farPlane, c.nearPlane + 600.0);
    }
}

// A camera made to frame a 0.2-unit character had near plane 1 and showed
// nothing: one with planes of its own uses them.
TEST_F(Projection, ACameraSizedWithTheModelUsesItsOwnPlanes) {
    struct Case {
        double cameraNear;
        double cameraFar;
        float viewZ;
        double nearPlane;
        double farPlane;
    };
    const Case cases[] = {
        {0.09, 0.55, 0.0f, 0.09, 0.55},
        {900.0, 5500.0, 0.0f, 900.0, 5500.0},
        {900.0, 5500.0, -100.0f, 1000.0, 5600.0},  // the model moved away
        {900.0, 5500.0, 1000.0f, 4.5, 4500.0},     // past the near plane: 1/1000 of the far
        // Without planes of its own (or unusable ones) the 600-unit rule.
        {0.0, 0.0, 0.0f, 1.0, 601.0},
        {5.0, 5.0, 0.0f, 1.0, 601.0},
        {-1.0, 5.0, 0.0f, 1.0, 601.0},
    };
    CAMERA& camera = addCamera(0.3);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cameraNear << " " << c.cameraFar << " " << c.viewZ);
        camera.nearPlane = c.cameraNear;
        camera.farPlane = c.cameraFar;
        scene.viewTranslation.z = c.viewZ;
        const FrameProjection projection = choose();
        ASSERT_EQ(projection.kind, Kind::kCamera);
        EXPECT_EQ(projection.cameraZ, 0.3);
        EXPECT_DOUBLE_EQ(projection.nearPlane, c.nearPlane);
        EXPECT_DOUBLE_EQ(projection.farPlane, c.farPlane);
    }
}

TEST_F(Projection, AnActiveCameraIndexOutsideTheListFallsBackToTheDefault) {
    addCamera(300.0);
    scene.model.activeCamera = 3;
    EXPECT_EQ(choose().kind, Kind::kDefault);
}

TEST_F(Projection, ACameraFarOutsideTheFramesRangeSaturatesInsteadOfOverflowing) {
    addCamera(std::numeric_limits<double>::max());
    const FrameProjection projection = choose();
    EXPECT_EQ(projection.nearPlane, std::numeric_limits<std::int32_t>::max());
    addCamera(std::numeric_limits<double>::quiet_NaN());
    scene.model.activeCamera = 1;
    EXPECT_EQ(choose().nearPlane, 1.0);
}

TEST_F(Projection, AHeadInFrontOfTheScreenGetsAnOffAxisFrustum) {
    // The window is a screen one picture height tall, centred on the axis;
    // the frustum's near rectangle (at 0.5) is the window as seen from the
    // head, scaled by 0.5 / head distance. Worked out by hand: a 240 x 320
    // window is 0.75 wide, so its edges are at x = +-0.375, y = +-0.5.
    addCamera(300.0);
    struct Case {
        std::int32_t width;
        std::int32_t height;
        HeadPosition head;
        float left, right, bottom, top;
    };
    const Case cases[] = {
        // Straight in front at 1: the near rectangle is half the window.
        {320, 320, {.tracking = true, .z = 1.0f}, -0.25f, 0.25f, -0.25f, 0.25f},
        // Twice as far: a quarter.
        {320, 320, {.tracking = true, .z = 2.0f}, -0.125f, 0.125f, -0.125f, 0.125f},
        // Right of and below the middle at 2: the window lies more to the
        // left and above. Left (-0.375 - 0.1) / 4, top (0.5 + 0.2) / 4.
        {240,
         320,
         {.tracking = true, .x = 0.1f, .y = -0.2f, .z = 2.0f},
         -0.11875f,
         0.06875f,
         -0.075f,
         0.175f},
        // A wide window with the head at its right edge, at 0.5.
        {640, 320, {.tracking = true, .x = 1.0f, .y = 0.0f, .z = 0.5f}, -2.0f, 0.0f, -0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << ", head at "
                                          << c.head.x << ", " << c.head.y << ", " << c.head.z);
        scene.gl.width = c.width;
        scene.gl.height = c.height;
        const FrameProjection projection = choose(c.head);
        ASSERT_EQ(projection.kind, Kind::kHead);
        EXPECT_NEAR(projection.left, c.left, 1e-6);
        EXPECT_NEAR(projection.right, c.right, 1e-6);
        EXPECT_NEAR(projection.bottom, c.bottom, 1e-6);
        EXPECT_NEAR(projection.top, c.top, 1e-6);
        EXPECT_EQ(projection.nearPlane, 0.5);
        EXPECT_EQ(projection.farPlane, 600.0);
    }
}

TEST_F(Projection, WithoutAHeadInFrontTheCameraOrDefaultIsUsed) {
    const HeadPosition heads[] = {
        {.tracking = true, .z = 0.0f},   // no head found
        {.tracking = true, .z = -1.0f},  // behind the screen
        {.tracking = true, .z = 5e-7f},  // too close to 0
        {.tracking = false, .z = 2.0f},  // tracking off
    };
    for (const HeadPosition& head : heads) {
        EXPECT_EQ(choose(head).kind, Kind::kDefault) << "z " << head.z;
    }
    addCamera(300.0);
    EXPECT_EQ(choose(heads[0]).kind, Kind::kCamera);
}

}  // namespace
}  // namespace plimbo
