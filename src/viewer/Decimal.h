// Number <-> text conversions shared by the settings file, the display-size
// labels and the head-tracking dialog. formatDecimal writes the fraction with
// its own sign, so -1.5 becomes "-1.-5"; parseDecimal reads that form back.
#pragma once

#include <string>
#include <string_view>

namespace plimbo {

std::string formatDecimal(float value);

// Digits, at most one "." switching to the fraction, "-" anywhere (makes the
// whole value negative) and spaces (skipped). Any other character gives 0.
double parseDecimal(std::string_view text);

}  // namespace plimbo
