// How an off-screen context reaches the driver. Automatic takes the
// surfaceless platform, which needs no window system, and falls back to the
// default display with a pbuffer when EGL lacks it; the forced route exists
// so that the fallback can be exercised on machines that have both.
#pragma once

namespace plimbo {

enum class EglRoute { Automatic, PbufferOnDefaultDisplay };

}  // namespace plimbo
