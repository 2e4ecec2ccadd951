// Diagnostic lines that have no effect on behaviour. They go to the standard
// error stream only when the environment variable PLIMBO_DEBUG is set.
#pragma once

namespace plimbo::platform {

bool debugEnabled();
void debugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace plimbo::platform
