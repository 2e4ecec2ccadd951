// A new-mail count from a mail checker: a count above the last one shows
// "新着メールあり！！" and plays the character's mail action 98 (when it has
// frames); the count becomes the last one in every case.
#pragma once

#include <cstdint>

namespace plimbo {

class PlimboViewer;

inline constexpr const char* kNewMailMessage = "新着メールあり！！";
inline constexpr const char* kNewMailCaption = "POP3 NOTIFY";
inline constexpr std::int32_t kMailAction = 98;

void notifyMailCount(PlimboViewer& viewer, std::uint32_t count);

}  // namespace plimbo
