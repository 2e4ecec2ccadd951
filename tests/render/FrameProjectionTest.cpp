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
    addCamera(300.0);
    scene.gl.width = 240;
    scene.gl.height = 320;
    const FrameProjection projection = choose({.tracking = true, .x = 0.1f, .y = -0.2f, .z = 2.0f});
    ASSERT_EQ(projection.kind, Kind::kHead);
    const float a = 240.0f / 320.0f;
    EXPECT_FLOAT_EQ(projection.left, (-a / 2 - 0.1f) * 0.5f / 2.0f);
    EXPECT_FLOAT_EQ(projection.right, (a / 2 - 0.1f) * 0.5f / 2.0f);
    EXPECT_FLOAT_EQ(projection.bottom, (-0.5f + 0.2f) * 0.5f / 2.0f);
    EXPECT_FLOAT_EQ(projection.top, (0.5f + 0.2f) * 0.5f / 2.0f);
    EXPECT_EQ(projection.nearPlane, 0.5);
    EXPECT_EQ(projection.farPlane, 600.0);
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
