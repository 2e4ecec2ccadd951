// Identifiers of the program's resources.
#pragma once

namespace plimbo::resources {

inline constexpr int kTailToRight = 109;  // balloon tail bitmap, tail pointing right
inline constexpr int kTailToLeft = 110;   // its mirror image
inline constexpr int kTrayMenu = 105;
inline constexpr int kDeveloperMenu = 128;
inline constexpr int kStartupProgressDialog = 111;
inline constexpr int kTrayIcon = 124;
inline constexpr int kWiimoteDialog = 129;

}  // namespace plimbo::resources
