// The start-up probe of the anti-aliasing modes: which sample counts the
// OpenGL driver really renders off-screen frames with.
#pragma once

#include <vector>

#include "render/context/AntialiasMode.h"
#include "render/context/EglRoute.h"

namespace plimbo {

// Replaces `modes` with one entry per sample count that a framebuffer of
// the main window's kind gets exactly (a count the driver would round to
// another is left out), ascending, the plain 1-sample mode first. False,
// with `modes` empty, when not even a plain context and framebuffer can be
// made. Leaves no context current.
bool findPixelFormats(std::vector<AntialiasMode>& modes, EglRoute route = EglRoute::Automatic);

}  // namespace plimbo
