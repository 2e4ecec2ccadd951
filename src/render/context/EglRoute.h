// How an off-screen context reaches the driver. Automatic takes the
// surfaceless platform, which needs no window system, falling back to the
// default display when EGL lacks it, and binds no surface where EGL allows
// that, a 1 x 1 pbuffer otherwise. AlwaysPbuffer takes the same display but
// always binds a pbuffer, the path of drivers without surfaceless contexts,
// so that it can be exercised on machines that have them.
#pragma once

namespace plimbo {

enum class EglRoute { Automatic, AlwaysPbuffer };

}  // namespace plimbo
