// The time of day written into action messages: "HH" and "MM" stand for the
// current hour and minute.
#pragma once

#include <string>
#include <string_view>

#include "platform/Clock.h"

namespace plimbo {

// `text` (code page 932) with every "HH" replaced by the hour and every "MM"
// by the minute, two digits each, scanning left to right so that a replaced
// pair is not read again. The scan steps over two-byte characters whole, so
// a character whose second byte is 'H' or 'M' is left alone.
std::string replaceClockFields(std::string_view text, const platform::LocalTime& time);

}  // namespace plimbo
