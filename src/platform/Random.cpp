/*
 * Backs Random with the C library's srand and rand, whose state is process-wide.
 */
#include "platform/Random.h"

#include <cstdlib>

namespace plimbo::platform {

void StdRandom::seed(std::uint32_t value) {
    std::srand(value);
}

int StdRandom::next() {
    return std::rand();
}

}  // namespace plimbo::platform
