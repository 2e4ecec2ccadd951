// The start-up probe of the anti-aliasing modes: which sample counts the
// OpenGL driver really renders off-screen frames with.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "render/context/AntialiasMode.h"
#include "render/context/EglRoute.h"

namespace plimbo {

// Replaces `modes` with one entry per sample count that a framebuffer of
// the main window's kind gets exactly (a count the driver would round to
// another is left out), ascending, the plain 1-sample mode first. False,
// with `modes` empty, when not even a plain context and framebuffer can be
// made, which includes a thread that holds a context of another binding
// (see GlContext::makeCurrent). Leaves no context current.
bool findPixelFormats(std::vector<AntialiasMode>& modes, EglRoute route = EglRoute::Automatic);

// No driver offers more samples; a claim beyond this is not believed.
constexpr std::int32_t kMaxProbedSamples = 64;

// The mode list for a driver that allows up to `maxSamples` samples, of
// which `rendersExactly` confirms each count from 2 up: the plain mode
// first, then the confirmed counts ascending, named "1倍", "2倍", ...
std::vector<AntialiasMode> antialiasModes(
    std::int32_t maxSamples, const std::function<bool(std::int32_t samples)>& rendersExactly);

}  // namespace plimbo
