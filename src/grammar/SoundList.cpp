/*
 * Hands out sound positions in call order, storing each name only while fewer than kSoundSlotCount
 * are kept; the count saturates at the int32 maximum.
 */
#include "grammar/SoundList.h"

#include <limits>
#include <utility>

#include "sound/SoundBank.h"

namespace plimbo {

std::int32_t SoundList::append(std::string name) {
    const std::int32_t position = count_;
    if (names_.size() < static_cast<std::size_t>(kSoundSlotCount)) {
        names_.push_back(std::move(name));
    }
    if (count_ < std::numeric_limits<std::int32_t>::max()) {
        ++count_;
    }
    return position;
}

}  // namespace plimbo
