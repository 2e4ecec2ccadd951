// Runs the OpenAL backend for real on OpenAL Soft's "null" output (set up by
// the test's environment), which mixes in real time without a sound card.
#include "platform/openal/OpenAlAudioOutput.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iterator>
#include <thread>

#include "SoundTestFiles.h"

namespace plimbo {
namespace {

using platform::AudioOpenResult;
using platform::PcmFormat;
using testing::Bytes;

// Waits (without a deadline that decides the outcome) until the buffer stops
// on its own; false after a generous limit.
bool waitUntilFinished(const platform::AudioBuffer& buffer) {
    for (int i = 0; i < 1000 && buffer.isPlaying(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return !buffer.isPlaying();
}

Bytes tone(int frames, int channels) {
    return testing::toLittleEndian(testing::sineTone(frames, channels));
}

class OpenAlAudioOutputTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(output.open(), AudioOpenResult::Opened); }
    platform::openal::OpenAlAudioOutput output;
};

TEST_F(OpenAlAudioOutputTest, OpensOnceAndCloses) {
    EXPECT_TRUE(output.isOpen());
    EXPECT_EQ(output.open(), AudioOpenResult::Opened);
    output.close();
    EXPECT_FALSE(output.isOpen());
    EXPECT_EQ(output.createBuffer(tone(100, 1), {1, 22050, 16}), nullptr);
    EXPECT_EQ(output.open(), AudioOpenResult::Opened);
}

TEST_F(OpenAlAudioOutputTest, RefusesWhatIsNotWholeSupportedFrames) {
    const Bytes samples = tone(100, 2);
    EXPECT_EQ(output.createBuffer({}, {1, 22050, 16}), nullptr);
    EXPECT_EQ(output.createBuffer(std::span(samples).first(3), {2, 22050, 16}), nullptr);
    EXPECT_EQ(output.createBuffer(samples, {3, 22050, 8}), nullptr);
    EXPECT_EQ(output.createBuffer(samples, {2, 22050, 24}), nullptr);
    EXPECT_EQ(output.createBuffer(samples, {2, 0, 16}), nullptr);
    for (const PcmFormat format : {PcmFormat{1, 8000, 8}, PcmFormat{2, 8000, 8},
                                   PcmFormat{1, 44100, 16}, PcmFormat{2, 48000, 16}}) {
        EXPECT_NE(output.createBuffer(samples, format), nullptr)
            << format.channels << " " << format.bitsPerSample;
    }
}

TEST_F(OpenAlAudioOutputTest, PlaysOnceStopsAndResumes) {
    // Ten seconds of sound: it is still playing whenever the test looks.
    auto buffer = output.createBuffer(tone(100000, 1), {1, 10000, 16});
    ASSERT_NE(buffer, nullptr);
    EXPECT_FALSE(buffer->isPlaying());
    buffer->play();
    EXPECT_TRUE(buffer->isPlaying());
    buffer->play();  // carries on
    EXPECT_TRUE(buffer->isPlaying());
    buffer->rewind();  // rewinding keeps it playing
    EXPECT_TRUE(buffer->isPlaying());
    buffer->stop();
    EXPECT_FALSE(buffer->isPlaying());
    buffer->play();
    EXPECT_TRUE(buffer->isPlaying());
    buffer->stop();
    buffer->rewind();  // stopped at the start
    EXPECT_FALSE(buffer->isPlaying());
    buffer->play();
    EXPECT_TRUE(buffer->isPlaying());
}

TEST_F(OpenAlAudioOutputTest, ShortSoundEndsByItselfAndPlaysAgain) {
    auto buffer = output.createBuffer(tone(441, 2), {2, 44100, 16});
    ASSERT_NE(buffer, nullptr);
    buffer->play();
    ASSERT_TRUE(waitUntilFinished(*buffer)) << "a one-shot sound never ended";
    buffer->play();
    EXPECT_TRUE(waitUntilFinished(*buffer));
}

TEST_F(OpenAlAudioOutputTest, BuffersMayOutliveTheOutput) {
    auto buffer = output.createBuffer(tone(100000, 1), {1, 10000, 16});
    ASSERT_NE(buffer, nullptr);
    buffer->play();
    output.close();
    EXPECT_TRUE(buffer->isPlaying());
    buffer->stop();
    buffer.reset();  // the device closes here
}

// Threads of this process: OpenAL's mixer runs in one of its own.
std::size_t threadCount() {
    std::error_code error;
    std::filesystem::directory_iterator tasks("/proc/self/task", error);
    return error ? 0 : static_cast<std::size_t>(std::distance(tasks, {}));
}

TEST_F(OpenAlAudioOutputTest, ASilentDeviceRestsAndASoundWakesIt) {
    auto buffer = output.createBuffer(tone(441, 2), {2, 44100, 16});
    ASSERT_NE(buffer, nullptr);
    const std::size_t mixing = threadCount();
    output.restWhenSilent();
    ASSERT_TRUE(output.resting()) << "nothing plays";
    EXPECT_LT(threadCount(), mixing) << "the mixer stopped";
    output.restWhenSilent();  // stays at rest
    EXPECT_TRUE(output.resting());

    buffer->play();
    EXPECT_FALSE(output.resting());
    output.restWhenSilent();
    EXPECT_FALSE(output.resting()) << "no rest while a sound plays";
    // Only a mixing device moves a sound on to its end.
    ASSERT_TRUE(waitUntilFinished(*buffer));
    output.restWhenSilent();
    EXPECT_TRUE(output.resting());

    // A sound stopped halfway lets the device rest and carries on after it.
    auto longer = output.createBuffer(tone(100000, 1), {1, 10000, 16});
    ASSERT_NE(longer, nullptr);
    longer->play();
    longer->stop();
    output.restWhenSilent();
    EXPECT_TRUE(output.resting());
    longer->play();
    EXPECT_FALSE(output.resting());
    EXPECT_TRUE(longer->isPlaying());
}

}  // namespace
}  // namespace plimbo
