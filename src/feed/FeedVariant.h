// The two ways a download is asked for: the standard one (start-up and the
// connect-now command), and the one for text dropped on the character, which
// stays silent about transport errors, dumps what it read and leaves the
// random-action timing alone.
#pragma once

namespace plimbo {

enum class FeedVariant { kStandard, kDrop };

}  // namespace plimbo
