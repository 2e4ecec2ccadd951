/*
 * Drives SoundBank through a FakeAudioOutput that records the buffers it creates, each buffer's
 * calls and released flag, and device closes. The tests check how sounds are loaded into numbered
 * slots, replaced, played and released. The fixture opens the device in SetUp before each test and
 * writes 8-bit mono WAVE files into a scratch directory. The tests then compare the fake's records
 * with what loadAllSounds, loadSound and the play controls did. bank is declared last, so it is
 * destroyed before output and dir.
 */
#include "sound/SoundBank.h"

#include <gtest/gtest.h>

#include "FakeAudioOutput.h"
#include "SoundTestFiles.h"
#include "sound/Descramble.h"

namespace plimbo {
namespace {

using testing::Bytes;
using Calls = std::vector<std::string>;

class SoundBankTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // ASSERT in SetUp ends the test when the fake refuses to open, so no fixture test runs
        // against a bank without a device.
        ASSERT_EQ(openSoundDevice(bank, output), platform::AudioOpenResult::Opened);
    }
    // A distinct 8-bit mono sound per `value`.
    std::string writeSound(const std::string& name, std::uint8_t value) {
        // Sixteen bytes all equal to value, so a buffer's samples show which file it came from.
        return dir.write(name, testing::pcmWave({1, 8000, 8}, Bytes(16, value)));
    }

    testing::ScratchDirectory dir;
    // Buffers are listed in creation order, not by slot, so tests index output.buffers by the
    // order of successful loads.
    testing::FakeAudioOutput output;
    SoundBank bank;
};

// Slot 4's empty name loads nothing and is not counted, leaving 19 loads.
TEST_F(SoundBankTest, TwentyNamesWithTheFifthEmpty) {
    std::vector<std::string> names;
    for (int i = 0; i < 20; ++i) {
        names.push_back(i == 4 ? ""
                               : writeSound("s" + std::to_string(i) + ".wav", std::uint8_t(i)));
    }
    EXPECT_EQ(loadAllSounds(names, bank), 19);
    // Slots from 20 up to kSoundSlotCount were never named and stay empty.
    for (int i = 0; i < kSoundSlotCount; ++i) {
        EXPECT_EQ(isSoundLoaded(i, bank), i < 20 && i != 4) << i;
    }
    ASSERT_EQ(output.buffers.size(), 19u);
    EXPECT_EQ(output.buffers[4]->samples, Bytes(16, 5));  // slot 5's sound, slot 4 skipped
}

// 130 names, but only slots 0 to 99 exist, as 99 loads and 100 does not. Of those 100, slot 7 (a
// missing file) and slot 8 (a RIFF header with no chunks) fail, giving 100 - 2 = 98.
TEST_F(SoundBankTest, ListsBeyondTheSlotsAndFailuresAreNotCounted) {
    const std::string sound = writeSound("a.wav", 1);
    std::vector<std::string> names(130, sound);
    names[7] = (dir.path() / "missing.wav").string();
    names[8] = dir.write("broken.wav", Bytes{'R', 'I', 'F', 'F', 1, 0, 0, 0, 'W', 'A', 'V', 'E'});
    EXPECT_EQ(loadAllSounds(names, bank), 98);
    EXPECT_FALSE(isSoundLoaded(7, bank));
    EXPECT_FALSE(isSoundLoaded(8, bank));
    EXPECT_TRUE(isSoundLoaded(99, bank));
    EXPECT_FALSE(isSoundLoaded(100, bank));
    // An empty list loads and counts nothing.
    EXPECT_EQ(loadAllSounds({}, bank), 0);
}

TEST_F(SoundBankTest, ALaterLoadRefillsOnlyTheNamedSlots) {
    EXPECT_EQ(loadAllSounds({writeSound("a.wav", 1), writeSound("b.wav", 2)}, bank), 2);
    // Kept so the test can show that the second call leaves a slot with an empty name untouched.
    const auto firstOfSlot1 = output.buffers[1];
    // Slot 0 gets a sound that does not load; slot 1 has no name this time.
    EXPECT_EQ(loadAllSounds({(dir.path() / "gone.wav").string(), ""}, bank), 0);
    EXPECT_FALSE(isSoundLoaded(0, bank));  // emptied before the failed load
    EXPECT_TRUE(isSoundLoaded(1, bank));
    EXPECT_FALSE(firstOfSlot1->released);
    // buffers[0] is slot 0's first sound, released even though its replacement then failed to
    // load.
    EXPECT_TRUE(output.buffers[0]->released);
}

// Unlike loadAllSounds, loadSound frees the old buffer only after the new file decodes. A refused
// buffer creation still comes after the old buffer is gone.
TEST_F(SoundBankTest, LoadSoundKeepsTheOldSoundUntilTheNewOneDecoded) {
    ASSERT_TRUE(loadSound(3, bank, writeSound("a.wav", 1)));
    const auto old = output.buffers[0];
    EXPECT_FALSE(loadSound(3, bank, (dir.path() / "missing.wav").string()));
    EXPECT_TRUE(isSoundLoaded(3, bank)) << "a failed decode leaves the slot as it was";
    EXPECT_FALSE(old->released);

    ASSERT_TRUE(loadSound(3, bank, writeSound("b.wav", 2)));
    EXPECT_TRUE(old->released);
    EXPECT_EQ(output.buffers.back()->samples, Bytes(16, 2));

    // Decoding now succeeds but the fake refuses the new buffer. The old sound was already
    // released, so the slot ends empty.
    output.failCreation = true;
    EXPECT_FALSE(loadSound(3, bank, writeSound("c.wav", 3)));
    EXPECT_FALSE(isSoundLoaded(3, bank)) << "the old buffer went before the refused one";
    // back() is the latest buffer the fake recorded, which must now be released.
    EXPECT_TRUE(output.buffers.back()->released);
}

// Valid slots are 0 to 99. An index just outside either end never reaches the device, so no buffer
// is created.
TEST_F(SoundBankTest, SlotsOutsideTheRangeAreRefused) {
    const std::string sound = writeSound("a.wav", 1);
    EXPECT_FALSE(loadSound(-1, bank, sound));
    EXPECT_FALSE(loadSound(100, bank, sound));
    EXPECT_TRUE(output.buffers.empty());
}

// Play rewinds and then plays, so a second play restarts. Stop stops and then rewinds. Pause and
// resume are a bare stop and play with no rewind, so the position is kept.
TEST_F(SoundBankTest, PlayStopResumeAndPause) {
    ASSERT_TRUE(loadSound(0, bank, writeSound("a.wav", 1)));
    // A reference, so calls shows each new entry as the bank records it.
    const auto& calls = output.buffers[0]->calls;
    playSound(0, bank);
    EXPECT_EQ(calls, (Calls{"rewind", "play"}));
    playSound(0, bank);  // restarts a playing sound from the start
    EXPECT_EQ(calls, (Calls{"rewind", "play", "rewind", "play"}));
    stopSound(0, bank);
    EXPECT_EQ(calls.back(), "rewind");
    EXPECT_EQ(calls[calls.size() - 2], "stop");
    // Only the calls made after stopSound are compared.
    const std::size_t before = calls.size();
    pauseSound(0, bank);
    resumeSound(0, bank);
    EXPECT_EQ(Calls(calls.begin() + static_cast<std::ptrdiff_t>(before), calls.end()),
              (Calls{"stop", "play"}));
}

// Only slot 99 holds a sound. The indices cover just past the end, negative, far out and an empty
// slot in range (5), and none may reach slot 99's buffer.
TEST_F(SoundBankTest, EmptyAndOutOfRangeSlotsDoNothing) {
    ASSERT_TRUE(loadSound(99, bank, writeSound("a.wav", 1)));
    for (const int index : {100, 101, -1, 1000, 5}) {
        playSound(index, bank);
        stopSound(index, bank);
        resumeSound(index, bank);
        pauseSound(index, bank);
    }
    EXPECT_TRUE(output.buffers[0]->calls.empty());
}

TEST_F(SoundBankTest, ScrambledFileRoundTrip) {
    const Bytes samples = testing::toLittleEndian(testing::sineTone(200, 1));
    Bytes scrambled = samples;
    // The samples are scrambled with descramble itself, so loading the .waz copy must give back
    // the original samples.
    descramble(scrambled.data(), scrambled.size());
    const Bytes file = testing::pcmWave({1, 8000, 16}, scrambled);
    ASSERT_TRUE(loadSound(0, bank, dir.write("voice.waz", file)));
    ASSERT_TRUE(loadSound(1, bank, dir.write("voice.wav", file)));
    EXPECT_EQ(output.buffers[0]->samples, samples);
    EXPECT_EQ(output.buffers[1]->samples, scrambled) << "the .wav twin plays the noise";
    EXPECT_EQ(output.buffers[0]->format, (platform::PcmFormat{1, 8000, 16}));
}

// Releasing empties every slot, closes the device once and clears bank.device. Afterwards loads do
// nothing, and a second release does not close again.
TEST_F(SoundBankTest, ReleasingTheDeviceEmptiesTheSlotsFirst) {
    ASSERT_EQ(loadAllSounds({writeSound("a.wav", 1), writeSound("b.wav", 2)}, bank), 2);
    releaseSoundDevice(bank);
    EXPECT_EQ(bank.device, nullptr);
    EXPECT_EQ(output.closes, 1);
    EXPECT_TRUE(output.buffers[0]->released);
    EXPECT_TRUE(output.buffers[1]->released);
    EXPECT_EQ(loadAllSounds({writeSound("c.wav", 3)}, bank), 0);
    releaseSoundDevice(bank);  // twice is harmless
    EXPECT_EQ(output.closes, 1);
}

// For both failed open results, open returns the fake's result and leaves device null. Loading and
// playing then do nothing and create no buffer.
TEST(SoundBankWithoutDevice, LoadsNothing) {
    for (const auto result :
         {platform::AudioOpenResult::NoDevice, platform::AudioOpenResult::SetupFailed}) {
        // A fresh directory, fake and bank for each result, so the two runs share no state.
        testing::ScratchDirectory dir;
        testing::FakeAudioOutput output;
        output.openResult = result;
        SoundBank bank;
        EXPECT_EQ(openSoundDevice(bank, output), result);
        EXPECT_EQ(bank.device, nullptr);
        const std::string sound = dir.write("a.wav", testing::pcmWave({1, 8000, 8}, Bytes(8, 1)));
        EXPECT_EQ(loadAllSounds({sound}, bank), 0);
        EXPECT_FALSE(loadSound(0, bank, sound));
        playSound(0, bank);
        EXPECT_TRUE(output.buffers.empty());
    }
}

}  // namespace
}  // namespace plimbo
