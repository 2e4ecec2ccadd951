/*
 * Holds sounds in numbered slots. Opening the device records it only on success, and loading
 * decodes a file and asks that device for a buffer. Play, stop, pause and resume all go through
 * slotBuffer, which gives null for an index out of range or an empty slot, so those calls then do
 * nothing. Releasing drops every buffer before closing the device.
 */
#include "sound/SoundBank.h"

#include "platform/DebugLog.h"
#include "sound/SoundDecoder.h"

namespace plimbo {

namespace {

// Shared range and emptiness check for the playback calls and isSoundLoaded.
platform::AudioBuffer* slotBuffer(int index, const SoundBank& bank) {
    if (index < 0 || index >= kSoundSlotCount) {
        return nullptr;
    }
    return bank.buffers[static_cast<std::size_t>(index)].get();
}

}  // namespace

platform::AudioOpenResult openSoundDevice(SoundBank& bank, platform::AudioOutput& output) {
    const platform::AudioOpenResult result = output.open();
    bank.device = result == platform::AudioOpenResult::Opened ? &output : nullptr;
    return result;
}

void releaseSoundDevice(SoundBank& bank) {
    // Buffers come from the device (see createBuffer below), so they are released before it
    // closes.
    for (auto& buffer : bank.buffers) {
        buffer.reset();
    }
    if (bank.device != nullptr) {
        bank.device->close();
        bank.device = nullptr;
    }
}

int loadAllSounds(const std::vector<std::string>& names, SoundBank& bank) {
    if (names.empty() || bank.device == nullptr) {
        return 0;
    }
    int loaded = 0;
    for (std::size_t i = 0; i < names.size() && i < static_cast<std::size_t>(kSoundSlotCount);
         ++i) {
        if (names[i].empty()) {
            continue;
        }
        // Emptied before decoding, so under loadAllSounds a failed decode leaves the slot empty,
        // not holding its old sound.
        bank.buffers[i].reset();
        if (loadSound(static_cast<int>(i), bank, names[i])) {
            ++loaded;
        }
    }
    return loaded;
}

bool loadSound(int slot, SoundBank& bank, const std::string& name) {
    if (bank.device == nullptr || slot < 0 || slot >= kSoundSlotCount) {
        return false;
    }
    SoundDecodeResult decoded = decodeSoundFile(name);
    if (!decoded) {
        platform::debugLog("sound %d \"%s\": %s\n", slot, name.c_str(), decoded.error.c_str());
        return false;
    }
    auto& buffer = bank.buffers[static_cast<std::size_t>(slot)];
    // The old buffer is released before the device is asked for a new one, so both never exist at
    // once.
    buffer.reset();
    buffer = bank.device->createBuffer(decoded.sound->bytes, decoded.sound->format);
    if (!buffer) {
        platform::debugLog("sound %d \"%s\": the output refused the buffer\n", slot, name.c_str());
        return false;
    }
    return true;
}

bool isSoundLoaded(int index, const SoundBank& bank) {
    return slotBuffer(index, bank) != nullptr;
}

void playSound(int index, SoundBank& bank) {
    if (platform::AudioBuffer* buffer = slotBuffer(index, bank)) {
        // Rewinding first makes play start from the beginning, even while the sound is still
        // playing.
        buffer->rewind();
        buffer->play();
    }
}

void stopSound(int index, SoundBank& bank) {
    if (platform::AudioBuffer* buffer = slotBuffer(index, bank)) {
        // Rewinding after the stop means the next resumeSound starts from the beginning.
        buffer->stop();
        buffer->rewind();
    }
}

void resumeSound(int index, SoundBank& bank) {
    if (platform::AudioBuffer* buffer = slotBuffer(index, bank)) {
        buffer->play();
    }
}

void pauseSound(int index, SoundBank& bank) {
    if (platform::AudioBuffer* buffer = slotBuffer(index, bank)) {
        buffer->stop();
    }
}

}  // namespace plimbo
