// Bounds on the joint keys one feed document may make the handlers build, on
// top of the XML layer's own limits (document size, nesting, element count,
// delivered bytes). A key list repeats for every piece of text inside its
// joint, so both the single list and the whole document are capped.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plimbo {

struct FeedLimits {
    // The most keys one piece of text reads, whatever its "num" says.
    std::int32_t maxKeysPerList = 100'000;
    // The most keys one reading of a document stores; keys beyond are dropped
    // with one warning.
    std::size_t maxKeysPerDocument = 1'000'000;
};

}  // namespace plimbo
