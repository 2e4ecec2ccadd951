// The sound files named by one data file ("playsound:" and "anim" lines),
// in file order. An entry's position is the sound slot of the action that
// named it; only the first kSoundSlotCount positions have a slot, so the
// names beyond them are counted but not kept.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plimbo {

class SoundList {
  public:
    // Appends a name (empty ones too: they keep their position but load
    // nothing) and returns its position.
    std::int32_t append(std::string name);

    // The names that have a slot, position = slot.
    const std::vector<std::string>& slotted() const { return names_; }
    // All entries appended, also those beyond the slots.
    std::int32_t size() const { return count_; }

  private:
    std::vector<std::string> names_;
    std::int32_t count_ = 0;
};

}  // namespace plimbo
