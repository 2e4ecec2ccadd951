// The character's sounds: the output device (or none) and 100 numbered slots,
// each holding one decoded sound in its own output buffer. Slots are filled
// from the data file's sound list after each load; actions and commands play,
// stop and rewind them by number.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/AudioOutput.h"

namespace plimbo {

constexpr int kSoundSlotCount = 100;

struct SoundBank {
    // Not owned; null when no device could be opened, and then no sound loads.
    platform::AudioOutput* device = nullptr;
    // Slot i holds the sound with index i; null when empty.
    std::array<std::unique_ptr<platform::AudioBuffer>, kSoundSlotCount> buffers;
};

// Opens the default device of `output` and keeps it in `bank` when that
// works. NoDevice means the program runs silently; SetupFailed (the device
// exists but refused to mix) is worth telling the user, and also leaves the
// bank without a device.
platform::AudioOpenResult openSoundDevice(SoundBank& bank, platform::AudioOutput& output);

// Empties every slot, then closes the device and forgets it.
void releaseSoundDevice(SoundBank& bank);

// Loads names[i] into slot i for each i below 100 with a non-empty name,
// emptying the slot first; slots of empty names and beyond the list keep
// what they hold. Returns the number of sounds loaded; 0 at once without a
// device.
int loadAllSounds(const std::vector<std::string>& names, SoundBank& bank);

// Decodes `name` into a new buffer in `slot`. A failed decode leaves the
// slot as it was; once the sound has decoded, the old buffer is released
// before the new one is made, so a refused buffer leaves the slot empty.
// False without a device, for a slot outside 0..99 and on any failure.
bool loadSound(int slot, SoundBank& bank, const std::string& name);

// True when `index` is 0..99 and its slot holds a sound.
bool isSoundLoaded(int index, const SoundBank& bank);

// Rewinds the slot's sound and plays it once; restarts it while it plays.
// Nothing for an empty slot or an index outside 0..99 (as for all below).
void playSound(int index, SoundBank& bank);
// Stops the slot's sound and rewinds it.
void stopSound(int index, SoundBank& bank);
// Plays the slot's sound once from where it was stopped (pause and resume
// of the animation); from the start when it had played to its end.
void resumeSound(int index, SoundBank& bank);
// Stops the slot's sound where it is, for resumeSound to carry on.
void pauseSound(int index, SoundBank& bank);

}  // namespace plimbo
