#include "render/FrameRenderer.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <array>

#include "animation/Skeleton.h"
#include "render/FramePresentation.h"
#include "render/FrameProjection.h"
#include "render/MeshDeformation.h"
#include "render/MeshDrawing.h"
#include "render/PickColor.h"
#include "scene/ANIM.h"
#include "scene/FrameNumber.h"

namespace plimbo {

namespace {

// The joint-edit marker: a small red square in a quarter-size overlay.
constexpr float kMarkerRed = 0.8f;
// The tracker overlay: the camera's 1024 x 768 image at a tenth of its size.
constexpr float kTrackerScale = 0.1f;
constexpr float kTrackerWidth = 101.6f;
constexpr float kTrackerHeight = 76.0f;
constexpr double kTrackerFar = 0.4000000059604645;

float rotateAt(const ANIM* curve, std::int32_t f) {
    return static_cast<float>(evaluateOr(curve, f, 0.0));
}

void beginFrameState() {
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnable(GL_MULTISAMPLE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
}

void applyProjection(const SceneState& scene, const FrameProjection& projection, std::int32_t f) {
    const ViewTranslation& view = scene.viewTranslation;
    switch (projection.kind) {
        case FrameProjection::Kind::kHead:
            glFrustum(projection.left, projection.right, projection.bottom, projection.top,
                      projection.nearPlane, projection.farPlane);
            break;
        case FrameProjection::Kind::kCamera: {
            // The camera transform lives in the projection matrix.
            const CAMERA& camera = *projection.camera;
            gluPerspective(projection.fieldOfView, scene.gl.aspect, projection.nearPlane,
                           projection.farPlane);
            glTranslatef(view.x, view.y, view.z);
            glRotatef(-rotateAt(camera.rotateX.get(), f), 1.0f, 0.0f, 0.0f);
            glRotatef(-rotateAt(camera.rotateY.get(), f), 0.0f, 1.0f, 0.0f);
            glRotatef(-rotateAt(camera.rotateZ.get(), f), 0.0f, 0.0f, 1.0f);
            glTranslatef(static_cast<float>(-projection.cameraX),
                         static_cast<float>(-projection.cameraY),
                         static_cast<float>(-projection.cameraZ));
            break;
        }
        case FrameProjection::Kind::kDefault:
            gluPerspective(projection.fieldOfView, scene.gl.aspect, projection.nearPlane,
                           projection.farPlane);
            glTranslatef(view.x, view.y, view.z);
            break;
    }
}

void startActionSound(SceneState& scene, const FrameServices& services) {
    AnimationManager& animation = scene.animation;
    const ViewControl& view = scene.viewControl;
    if (!view.actionSounds || !animation.soundCue || !view.playing) {
        return;
    }
    if (services.sounds != nullptr) {
        const int slot = animation.soundSlot;
        if (isSoundLoaded(slot, *services.sounds)) {
            stopSound(slot, *services.sounds);
        }
        if (!services.settings.quiet) {
            playSound(slot, *services.sounds);
        }
    }
    animation.soundCue = false;
}

HeadPosition trackHead(const FrameServices& services) {
    HeadPosition head;
    HeadTrackerIF* tracker = services.headTracker;
    if (services.settings.headTracking && tracker != nullptr && tracker->connected()) {
        head.tracking = true;
        tracker->poll();
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        if (tracker->headPosition(x, y, z)) {
            head.x = x;
            head.y = y;
            head.z = z;
        }
    }
    return head;
}

// The pick's consequences: the clicked part's action, and on a double
// click while stopped the joint of the same name for editing.
void resolvePick(SceneState& scene, const FrameServices& services, std::int32_t k) {
    ViewControl& view = scene.viewControl;
    CharacterModel& model = scene.model;
    const MESH* mesh = model.meshAt(k);
    if (view.pickMode == 1 && mesh != nullptr) {
        const std::int32_t action = scene.animation.findActionByName(mesh->pickingName);
        if (action >= 0 && services.actionPlayer != nullptr) {
            services.actionPlayer->playAction(nullptr, action, mesh->name.c_str());
        }
        // The player may change much, but never the mesh list.
        mesh = model.meshAt(k);
    }
    if (view.playing || view.pickMode != 2 || mesh == nullptr) {
        model.selectedJoint = nullptr;
        view.dragState = 0;
        return;
    }
    JOINT* joint = model.findJoint(mesh->pickingName);
    model.selectedJoint = joint;
    if (joint == nullptr) {
        return;
    }
    std::int32_t axes = 0;
    if (joint->limitRotateMin[0] != joint->limitRotateMax[0]) {
        axes |= kDragAxisX;
    }
    if (joint->limitRotateMin[1] != joint->limitRotateMax[1]) {
        axes |= kDragAxisY;
    }
    if (joint->limitRotateMin[2] != joint->limitRotateMax[2]) {
        axes |= kDragAxisZ;
    }
    scene.dragAxes = axes;
    view.dragState = k + 1;
}

void drawDragMarker(const SceneState& scene) {
    const std::int32_t quarterWidth = scene.gl.width / 4;
    const std::int32_t quarterHeight = scene.gl.height / 4;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0.0, quarterWidth, quarterHeight, 0.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glPushAttrib(GL_ENABLE_BIT);
    // The last single-sided mesh leaves face culling on, and the square turns
    // clockwise in this top-down projection; the character must not hide it
    // either.
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    // Its place, 87 quarter pixels down, lies below the bottom edge of the
    // smaller windows: there it keeps the margin it has on the left.
    constexpr float kSide = 8.0f;
    constexpr float kMargin = 5.0f;
    const float left = std::max(0.0f, std::min(kMargin, static_cast<float>(quarterWidth) - kSide));
    const float top =
        std::max(0.0f, std::min(87.0f, static_cast<float>(quarterHeight) - kSide - kMargin));
    glColor3f(kMarkerRed, 0.0f, 0.0f);
    glBegin(GL_POLYGON);
    glVertex2f(left, top);
    glVertex2f(left + kSide, top);
    glVertex2f(left + kSide, top + kSide);
    glVertex2f(left, top + kSide);
    glEnd();
    glPopAttrib();
}

// The camera's view of the infrared dots in the top-left corner.
void drawTrackerOverlay(const SceneState& scene, const HeadTrackerIF* tracker) {
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_ENABLE_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, scene.gl.width, scene.gl.height, 0.0, -1.0, kTrackerFar);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    // The last single-sided mesh leaves face culling on, and the overlay's
    // strips turn clockwise in this top-down projection: culled, the camera
    // image would never show.
    glDisable(GL_CULL_FACE);
    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    glBegin(GL_TRIANGLE_STRIP);
    glVertex3f(0.0f, 0.0f, 0.015f);
    glVertex3f(kTrackerWidth, 0.0f, 0.015f);
    glVertex3f(0.0f, kTrackerHeight, 0.015f);
    glVertex3f(kTrackerWidth, kTrackerHeight, 0.015f);
    glEnd();
    if (tracker != nullptr) {
        glColor4f(0.0f, 1.0f, 0.0f, 1.0f);
        for (std::size_t i = 0; i < HeadTrackerIF::kDotCount; ++i) {
            HeadTrackerIF::Dot dot;
            if (!tracker->dotAt(i, dot)) {
                continue;
            }
            const float x = kTrackerScale * static_cast<float>(dot.x);
            const float y = kTrackerScale * static_cast<float>(dot.y);
            const float half = 2.0f * static_cast<float>(dot.size);
            glBegin(GL_TRIANGLE_STRIP);
            glVertex3f(x - half, y - half, 0.02f);
            glVertex3f(x + half, y - half, 0.02f);
            glVertex3f(x - half, y + half, 0.02f);
            glVertex3f(x + half, y + half, 0.02f);
            glEnd();
        }
    }
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}

}  // namespace

void setupLights(SceneState& scene) {
    const CharacterModel& model = scene.model;
    if (!model.lights.empty()) {
        scene.viewControl.lightingOn = true;
    }
    GLint maxLights = 0;
    glGetIntegerv(GL_MAX_LIGHTS, &maxLights);
    const std::int32_t f = roundFrame(scene.animation.frame);
    for (std::size_t i = 0; i < model.lights.size() && i < static_cast<std::size_t>(maxLights);
         ++i) {
        const LIGHT& light = *model.lights[i];
        const GLenum id = GL_LIGHT0 + static_cast<GLenum>(i);
        // Lights live in eye space.
        glLoadIdentity();
        glRotatef(rotateAt(light.rotateZ.get(), f), 0.0f, 0.0f, 1.0f);
        glRotatef(rotateAt(light.rotateY.get(), f), 0.0f, 1.0f, 0.0f);
        glRotatef(rotateAt(light.rotateX.get(), f), 1.0f, 0.0f, 0.0f);
        glLightfv(id, GL_POSITION, SceneState::lightPosition.data());
        switch (light.kind) {
            case LIGHT::kAmbient:
                glLightfv(id, GL_AMBIENT, light.color.data());
                glLightfv(id, GL_DIFFUSE, SceneState::lightBlack.data());
                glLightfv(id, GL_SPECULAR, SceneState::lightBlack.data());
                break;
            case LIGHT::kPoint:
            case LIGHT::kDirectional:
                glLightfv(id, GL_AMBIENT, SceneState::lightBlack.data());
                glLightfv(id, GL_DIFFUSE, light.color.data());
                glLightfv(id, GL_SPECULAR, SceneState::lightSpecular.data());
                break;
            default:
                break;
        }
        glEnable(id);
    }
    // A reload can only add lights, but a model must never be lit by the
    // leftovers of another.
    for (GLint i = static_cast<GLint>(model.lights.size()); i < maxLights; ++i) {
        glDisable(GL_LIGHT0 + static_cast<GLenum>(i));
    }
    glEnable(GL_NORMALIZE);
}

std::int32_t pickAt(SceneState& scene, const MouseState& mouse) {
    GlContextRecord& gl = scene.gl;
    if (!gl.hasContext() || !gl.context.makeCurrent()) {
        return -1;
    }
    glFlush();
    // Window rows run top-down from 0, framebuffer rows bottom-up from 0:
    // window row y is framebuffer row height - 1 - y (height - y would be
    // the row above the pointer, outside the frame for the top row).
    const std::int32_t row = gl.height - 1 - mouse.y;
    const std::array<std::uint8_t, 4> rgba = gl.context.readPixel(mouse.x, row);
    const std::int32_t k = meshIndexOfPickColor(rgba[0], rgba[1], rgba[2]);
    const MESH* mesh = scene.model.meshAt(k);
    if (mesh == nullptr || mesh->isBoundingBox) {
        return -1;
    }
    return k;
}

namespace {

// drawScene with the frame's knowledge of whether its context is current:
// GL calls are made only then, never into whatever context another part of
// the program left current.
std::int32_t drawSceneWith(SceneState& scene, const FrameServices& services, DrawMode mode,
                           JointEvaluation evaluation, bool gl) {
    if (gl) {
        if (evaluation == JointEvaluation::kKeepPose) {
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
        }
        if (mode == DrawMode::kShown) {
            glPushMatrix();
            setupLights(scene);
            glPopMatrix();
        }
        const auto& c = scene.model.centre;
        glTranslatef(c[0], c[1], c[2]);
        glRotatef(scene.rotX, 1.0f, 0.0f, 0.0f);
        glRotatef(scene.rotY, 0.0f, 1.0f, 0.0f);
        glTranslatef(-c[0], -c[1], -c[2]);
    }
    if (evaluation == JointEvaluation::kEvaluate) {
        runJointPass(scene.model, JointPassInput::from(scene.animation.frame, scene.viewControl),
                     scene.deformNeeded);
        if (scene.deformNeeded != 0) {
            deformMeshes(scene.model, scene.animation.frame, scene.deformWorkspace);
        }
    }
    if (!gl) {
        return -1;
    }
    drawMeshes(scene.model, mode, roundFrame(scene.animation.frame), scene.textureNames,
               scene.viewControl.lightingOn);
    if (mode == DrawMode::kPick && services.mouse.buttonMessage != TrackedButton::None) {
        return pickAt(scene, services.mouse);
    }
    return -1;
}

// Whether this frame's picture depends on nothing but the integer frame
// and the inputs the frame cache compares: a playing character that
// neither follows the mouse or a head nor is being picked or edited.
bool picturesRepeat(const SceneState& scene, const FrameServices& services) {
    const ViewControl& view = scene.viewControl;
    return view.playing && view.pickMode < 1 && view.dragState == 0 &&
           !services.settings.headTracking && !services.followsMouse();
}

// A frame the window shows already, or one the cache keeps: no drawing and
// no read-back. The pose is still evaluated (a handful of joints), since a
// frame drawn after a stop starts from the joints' rotations.
bool showKeptPicture(SceneState& scene, const FrameServices& services, std::int32_t f) {
    MouseState& mouse = services.mouse;
    FrameCache& cache = scene.frameCache;
    if (!mouse.refresh && cache.showing(scene, services, f)) {
        return true;
    }
    if (!cache.fetch(scene, services, f, scene.gl.frameBytes)) {
        return false;
    }
    runJointPass(scene.model, JointPassInput::from(scene.animation.frame, scene.viewControl),
                 scene.deformNeeded);
    presentKeptFrame(scene, mouse, services.settings, services.presenter);
    return true;
}

}  // namespace

std::int32_t drawScene(SceneState& scene, const FrameServices& services, DrawMode mode,
                       JointEvaluation evaluation) {
    const bool gl = scene.gl.hasContext() && scene.gl.context.makeCurrent();
    return drawSceneWith(scene, services, mode, evaluation, gl);
}

void renderFrame(SceneState& scene, const FrameServices& services, std::uint32_t nowMs) {
    ViewControl& view = scene.viewControl;
    if (view.playing) {
        scene.animation.updateClock(nowMs);
    }
    const HeadPosition head = trackHead(services);
    startActionSound(scene, services);
    if (services.followsMouse()) {
        services.mouseFollow->followMouse(scene);
    }

    const bool gl = scene.gl.hasContext() && scene.gl.context.makeCurrent();
    const std::int32_t f = roundFrame(scene.animation.frame);
    const bool repeatable = gl && picturesRepeat(scene, services);
    if (repeatable && showKeptPicture(scene, services, f)) {
        return;
    }
    if (!repeatable) {
        scene.frameCache.forgetShown();
    }
    if (gl) {
        beginFrameState();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
    }
    const FrameProjection projection = chooseProjection(scene, head, f);
    if (gl) {
        applyProjection(scene, projection, f);
        glMatrixMode(GL_MODELVIEW);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        if (projection.kind == FrameProjection::Kind::kHead) {
            gluLookAt(head.x, head.y, head.z, head.x, head.y, 0.0, 0.0, 1.0, 0.0);
            glScalef(kHeadScale, kHeadScale, kHeadScale);
        }
    }

    if (view.pickMode < 1) {
        drawSceneWith(scene, services, DrawMode::kShown, JointEvaluation::kEvaluate, gl);
    } else {
        // Averaged samples along a proxy's edge would decode to some other
        // mesh's number, so the identification colours are drawn aliased.
        if (gl) {
            glDisable(GL_MULTISAMPLE);
        }
        const std::int32_t k =
            drawSceneWith(scene, services, DrawMode::kPick, JointEvaluation::kEvaluate, gl);
        if (gl) {
            glEnable(GL_MULTISAMPLE);
        }
        resolvePick(scene, services, k);
        if (gl) {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        drawSceneWith(scene, services, DrawMode::kShown, JointEvaluation::kKeepPose, gl);
        view.pickMode = 0;
    }

    if (gl) {
        if (view.dragState > 0) {
            drawDragMarker(scene);
        }
        if (services.settings.headTracking) {
            drawTrackerOverlay(scene, services.headTracker);
        }
    }
    const bool presented =
        presentFrame(scene, services.mouse, services.settings, services.presenter);
    if (repeatable && presented) {
        scene.frameCache.store(scene, services, f, scene.gl.frameBytes,
                               scene.animation.inIdleLoop(f));
    } else {
        scene.frameCache.forgetShown();
    }
}

}  // namespace plimbo
