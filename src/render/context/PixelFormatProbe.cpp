/*
 * Finds the usable anti-aliasing modes with a separate EGL session. It loads the function table
 * and proves that a plain 4 x 4 single-sample framebuffer renders and reads back. Then it tries
 * each sample count from 2 up to the driver's limit by clearing a multisampled target to white and
 * resolving it into the plain one. antialiasModes keeps the list-building apart from GL, leaving
 * each count's verdict to the callback. The session is destroyed on return, so the framebuffers
 * are deleted before it, while its context is still current.
 */
#include "render/context/PixelFormatProbe.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>

#include "platform/DebugLog.h"
#include "render/context/EglSession.h"
#include "render/context/GlFunctions.h"
#include "render/context/RenderTarget.h"

namespace plimbo {

namespace {

// Large enough that the read at (1, 1) falls inside the frame.
constexpr GLsizei kProbeSize = 4;

// Clears `target` to opaque white and reads a pixel back through `plain`,
// the way a frame travels; true when it arrives intact and without error.
bool rendersThrough(const GlFunctions& gl, const RenderTarget& target, const RenderTarget& plain) {
    // Drops stale errors, so the check after the read sees only this probe's errors.
    clearGlErrors();
    gl.bindFramebuffer(GL_FRAMEBUFFER, target.framebuffer());
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // When the target is the plain one, there is nothing to resolve and the read comes straight
    // from it. Otherwise resolveTo leaves both bindings at `plain`.
    if (&target != &plain) {
        target.resolveTo(plain, 0, 0, kProbeSize, kProbeSize);
    }
    std::array<GLubyte, 4> rgba{};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    const bool intact = glGetError() == GL_NO_ERROR &&
                        std::all_of(rgba.begin(), rgba.end(), [](GLubyte v) { return v == 255; });
    gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
    return intact;
}

}  // namespace

std::vector<AntialiasMode> antialiasModes(
    std::int32_t maxSamples, const std::function<bool(std::int32_t samples)>& rendersExactly) {
    // The identifier of a mode is its sample count, never 0.
    auto modeFor = [](std::int32_t samples) {
        return AntialiasMode{samples, samples, std::to_string(samples) + "倍"};
    };
    std::vector<AntialiasMode> modes{modeFor(1)};
    // With maxSamples 0 (no multisampling) the loop does not run and only the 1-sample mode is
    // returned. A claim of 128 is cut to 64.
    const std::int32_t highest = std::min(maxSamples, kMaxProbedSamples);
    for (std::int32_t samples = 2; samples <= highest; ++samples) {
        if (rendersExactly(samples)) {
            modes.push_back(modeFor(samples));
        }
    }
    return modes;
}

bool findPixelFormats(std::vector<AntialiasMode>& modes, EglRoute route) {
    modes.clear();
    std::string error;
    const std::unique_ptr<EglSession> session = EglSession::open(route, error);
    GlFunctions gl;
    // `modes` was cleared above, so it stays empty on this and every other failure.
    if (session == nullptr || !gl.load(error)) {
        platform::debugLog("findPixelFormats: %s\n", error.c_str());
        return false;
    }
    RenderTarget plain;
    if (!plain.create(gl, kProbeSize, kProbeSize, 1, DepthBuffer::Depth24, error) ||
        !rendersThrough(gl, plain, plain)) {
        platform::debugLog("findPixelFormats: no plain framebuffer: %s\n", error.c_str());
        return false;
    }
    modes = antialiasModes(gl.maxSamples, [&](std::int32_t samples) {
        RenderTarget target;
        // The target is a local of the callback, so it is deleted at the end of each try while the
        // probe's context is current.
        if (!target.create(gl, kProbeSize, kProbeSize, samples, DepthBuffer::Depth24, error)) {
            platform::debugLog("findPixelFormats: %d samples: %s\n", samples, error.c_str());
            return false;
        }
        return rendersThrough(gl, target, plain);
    });
    // The framebuffers go while the probe's context is still current.
    plain.reset();
    return true;
}

}  // namespace plimbo
