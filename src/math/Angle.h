// Angle conversions in single precision. Angles in memory are degrees; the
// data file gives radians, converted on reading, and rotation matrices convert
// back to radians. Both directions round through float with pi as a float, so
// values match the character files exactly (3.1415927 rad reads as 180).
#pragma once

namespace plimbo {

// Pi rounded to a float, held as a double.
inline constexpr double kPiFloat = 3.1415927410125732;

// A double narrowed to float without undefined behaviour: values beyond the
// float range become +/-infinity, NaN stays NaN.
float narrowToFloat(double value);

// float(float(degrees) * kPiFloat / 180), the product and quotient in double.
float degreesToRadians(double degrees);

// float(float(radians) * 180 / kPiFloat), widened back to double.
double radiansToDegrees(double radians);

}  // namespace plimbo
