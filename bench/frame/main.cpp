// Measures, in one run: the processor time per frame of the joint pass plus
// the mesh deformation for a skinned character of 10,000 vertices and 30
// joints; the deformation's vertices per second against a plain copy of the
// bytes the loop touches (a memory-bandwidth bound); and whole frames drawn by
// the real renderer (llvmpipe through EGL, run it with DISPLAY unset) at
// 240 x 320 and 480 x 640 including the read-back, each frame drawn, then
// the same frames drawn again and kept, then shown from the kept pictures.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "animation/Skeleton.h"
#include "render/FrameRenderer.h"
#include "render/MeshDeformation.h"
#include "render/RenderContext.h"
#include "render/SceneState.h"
#include "render/context/PixelFormatProbe.h"
#include "scene/ANIM.h"

namespace {

using namespace plimbo;
using Clock = std::chrono::steady_clock;

constexpr int kGridSide = 100;  // 100 x 100 = 10,000 vertices
constexpr int kJoints = 30;
constexpr int kFrames = 120;

std::unique_ptr<ANIM> swing(double amplitude, double phase) {
    auto curve = std::make_unique<ANIM>(5);
    for (int k = 0; k < 5; ++k) {
        curve->keyTimes[static_cast<std::size_t>(k)] = 1.0 + 30.0 * k;
        curve->keyValues[static_cast<std::size_t>(k)] =
            amplitude * ((k + static_cast<int>(phase)) % 2 == 0 ? 1.0 : -1.0);
    }
    curve->bake(0, kFrames);
    return curve;
}

// A sheet of kGridSide^2 vertices (one quad face per grid cell) on a chain
// of kJoints joints; every vertex has one to three weights on nearby
// joints, as a character's skin does.
void buildCharacter(SceneState& scene) {
    std::mt19937 random(2008);
    CharacterModel& model = scene.model;
    for (int j = 0; j < kJoints; ++j) {
        auto joint = std::make_unique<JOINT>("joint" + std::to_string(j));
        joint->parentIndex = j - 1;
        joint->translateY = std::make_unique<ANIM>(1);
        joint->translateY->keyValues[0] = j == 0 ? -75.0 : 5.0;
        joint->translateY->bake(0, kFrames);
        joint->rotateZ = swing(3.0 + j % 5, j);
        joint->rotateX = swing(2.0, j + 1);
        model.addJoint(std::move(joint));
    }
    auto mesh = std::make_unique<MESH>("skin");
    mesh->vertices.reserve(kGridSide * kGridSide);
    for (int row = 0; row < kGridSide; ++row) {
        for (int column = 0; column < kGridSide; ++column) {
            VERTEX vertex(column * 1.5 - 75.0, row * 1.5 - 75.0, 0.0);
            const int near = std::min(kJoints - 1, row * kJoints / kGridSide);
            const int count = 1 + static_cast<int>(random() % 3);
            double left = 1.0;
            for (int w = 0; w < count; ++w) {
                const int joint = std::clamp(near + w - 1, 0, kJoints - 1);
                const double weight = w + 1 == count ? left : left * 0.6;
                vertex.weights.push_back({joint, weight});
                left -= weight;
            }
            mesh->vertices.push_back(std::move(vertex));
        }
    }
    mesh->normals = {VERTEX(0.0, 0.0, 1.0)};
    mesh->textureCoordinates = {{0.0, 0.0}};
    for (int row = 0; row + 1 < kGridSide; ++row) {
        for (int column = 0; column + 1 < kGridSide; ++column) {
            const int a = row * kGridSide + column;
            FACE face;
            face.vertexIndices = {a, a + 1, a + 1 + kGridSide, a + kGridSide};
            face.normalIndices = {0, 0, 0, 0};
            face.textureCoordinateIndices = {0, 0, 0, 0};
            mesh->faces.push_back(std::move(face));
        }
    }
    mesh->color = {0.9f, 0.7f, 0.6f, 1.0f};
    model.addMesh(std::move(mesh));
    auto light = std::make_unique<LIGHT>("key");
    light->kind = LIGHT::kDirectional;
    light->color = {0.9f, 0.9f, 0.9f, 0.0f};
    model.addLight(std::move(light));
    scene.viewControl.startFrame = 1;
    scene.viewControl.endFrame = kFrames;
    scene.viewControl.playing = true;
    scene.animation.startFrame = 1;
    scene.animation.endFrame = kFrames;
}

struct Timing {
    double medianMs = 0.0;
    double bestMs = 0.0;
};

Timing timeRuns(int runs, const std::function<void(int)>& run) {
    std::vector<double> ms;
    ms.reserve(static_cast<std::size_t>(runs));
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        run(i);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    return Timing{ms[ms.size() / 2], ms.front()};
}

// Processor time of the whole process so far, all threads.
double processorMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

class DiscardingPresenter final : public platform::FramePresenter {
  public:
    void present(const std::uint8_t* bgra, int, int, std::uint8_t) override { checksum += bgra[0]; }
    unsigned checksum = 0;
};

class SilentMessageBox final : public platform::MessageBoxService {
  public:
    platform::MessageResult show(const platform::MessageBoxRequest&) override {
        return platform::MessageResult::Ok;
    }
};

void benchFrames(SceneState& scene, std::int32_t width, std::int32_t height, std::int32_t samples,
                 std::int32_t pixelFormat) {
    SilentMessageBox messageBox;
    if (!onCreateContext(scene, width, height, pixelFormat, nullptr, messageBox)) {
        std::printf("  %d x %d, %d samples: no context\n", width, height, samples);
        return;
    }
    MouseState mouse;
    ViewerSettings settings;
    DiscardingPresenter presenter;
    FrameServices services{mouse, settings};
    services.presenter = &presenter;
    // Stamps a little more than an animation frame (1/30 s) apart: every
    // frame is a new one and is drawn. The same stamps again give the same
    // frames, as an action that comes round again does: drawn and kept the
    // second time, shown from the kept pictures after that.
    constexpr int kRuns = 100;
    constexpr std::uint32_t kStepMs = 34;
    scene.frameCache.clear();
    auto measure = [&](Timing& timing) {
        const double processorBefore = processorMs();
        timing = timeRuns(kRuns, [&](int i) {
            renderFrame(scene, services, static_cast<std::uint32_t>(i) * kStepMs);
        });
        // The processor time of every thread (the rasteriser's too) shows
        // the work a frame costs even when other programs hold up the wall
        // clock.
        return (processorMs() - processorBefore) / kRuns;
    };
    Timing drawn;
    const double drawnProcessor = measure(drawn);
    // The second round draws them again and keeps them.
    Timing keeping;
    const double keepingProcessor = measure(keeping);
    Timing shown;
    const double shownProcessor = measure(shown);
    std::printf(
        "  %3d x %3d, %d sample%s: median %7.2f ms (best %6.2f) per frame, %6.1f fps%s; "
        "processor %6.2f ms per frame\n",
        width, height, samples, samples == 1 ? " " : "s", drawn.medianMs, drawn.bestMs,
        1000.0 / drawn.medianMs, 1000.0 / drawn.medianMs >= 60.0 ? "" : "  (below 60)",
        drawnProcessor);
    std::printf(
        "               drawn again and kept:  median %7.2f ms, processor %6.2f ms per frame\n",
        keeping.medianMs, keepingProcessor);
    std::printf(
        "               shown from the kept:   median %7.2f ms, processor %6.2f ms per frame "
        "(%zu pictures, %zu kB)\n",
        shown.medianMs, shownProcessor, scene.frameCache.frames(), scene.frameCache.bytes() / 1024);
    releaseContext(scene, messageBox);
}

}  // namespace

int main() {
    SceneState scene;
    buildCharacter(scene);
    CharacterModel& model = scene.model;
    const MESH& skin = *model.meshes[0];
    const std::size_t vertexCount = skin.vertices.size();
    std::size_t weightCount = 0;
    for (const VERTEX& vertex : skin.vertices) {
        weightCount += vertex.weights.size();
    }
    std::printf("character: %zu vertices, %zu weights, %d joints, %zu faces\n", vertexCount,
                weightCount, kJoints, skin.faces.size());

    // 1. Processor time of the joint pass plus the deformation.
    prepareDeformWorkspace(model, scene.deformWorkspace);
    JointPassInput input{1.0, 1, true};
    const Timing jointPass = timeRuns(2000, [&](int i) {
        input.frame = 1.0 + i % kFrames;
        runJointPass(model, input, scene.deformNeeded);
    });
    const Timing both = timeRuns(2000, [&](int i) {
        input.frame = 1.0 + i % kFrames;
        runJointPass(model, input, scene.deformNeeded);
        deformMeshes(model, input.frame, scene.deformWorkspace);
    });
    const double deformMs = both.medianMs - jointPass.medianMs;
    std::printf("joint pass:               median %.4f ms\n", jointPass.medianMs);
    std::printf("joint pass + deformation: median %.4f ms (best %.4f), goal below 0.5 ms: %s\n",
                both.medianMs, both.bestMs, both.medianMs < 0.5 ? "met" : "missed");

    // 2. Vertices per second against copying the bytes the loop reads and
    // writes: the vertex records (position, rest position, weight list
    // header) and the weights they point to.
    const std::size_t bytes = vertexCount * sizeof(VERTEX) + weightCount * sizeof(SkinWeight);
    std::vector<std::uint8_t> source(bytes, 1);
    std::vector<std::uint8_t> target(bytes, 0);
    const Timing copy = timeRuns(2000, [&](int i) {
        source[static_cast<std::size_t>(i) % bytes] = static_cast<std::uint8_t>(i);
        std::memcpy(target.data(), source.data(), bytes);
    });
    const double deformVertexRate = vertexCount / (deformMs / 1000.0);
    const double copyVertexRate = vertexCount / (copy.medianMs / 1000.0);
    std::printf("deformation:  %.1f M vertices/s (%.4f ms per pass)\n", deformVertexRate / 1e6,
                deformMs);
    std::printf("copy bound:   %.1f M vertices/s (%zu bytes in %.4f ms, %.1f GB/s)\n",
                copyVertexRate / 1e6, bytes, copy.medianMs, bytes / copy.medianMs / 1e6);
    std::printf("deformation runs at %.0f%% of the copy bound\n",
                100.0 * deformVertexRate / copyVertexRate);

    // 3. Whole frames through renderFrame with the read-back.
    std::vector<AntialiasMode> modes;
    if (!findPixelFormats(modes)) {
        std::printf("whole frames: no OpenGL context can be made\n");
        return 0;
    }
    std::printf("whole frames (clock, joint pass, deformation, lights, %zu faces, read-back):\n",
                skin.faces.size());
    for (const auto& [width, height] : {std::pair{240, 320}, std::pair{480, 640}}) {
        for (const AntialiasMode& mode : modes) {
            if (mode.samples == 1 || mode.samples == 4) {
                benchFrames(scene, width, height, mode.samples, mode.pixelFormat);
            }
        }
    }
    return 0;
}
