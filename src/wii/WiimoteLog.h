// The driver's diagnostic lines. Each is formatted into a 256-byte buffer
// (longer text is cut) and handed to the platform's debug log; callers start
// every line with "WiiRemote : ".
#pragma once

namespace plimbo {

void wiimoteLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace plimbo
