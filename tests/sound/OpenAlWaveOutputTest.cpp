// Plays a sound through OpenAL Soft's "wave" output, which writes the mixed
// signal to the file named in the test's configuration, and checks that the
// tone came out once.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "SoundTestFiles.h"
#include "platform/openal/OpenAlAudioOutput.h"
#include "sound/RiffWave.h"

namespace plimbo {
namespace {

TEST(OpenAlWaveOutput, WritesTheToneOnce) {
    const char* outputPath = PLIMBO_TEST_WAVE_OUTPUT;  // named in the test's configuration
    {
        platform::openal::OpenAlAudioOutput output;
        ASSERT_EQ(output.open(), platform::AudioOpenResult::Opened);
        // 0.25 s of a 441 Hz tone at 22050 Hz.
        const auto samples = testing::toLittleEndian(testing::sineTone(5512, 1, 441.0 / 22050.0));
        auto buffer = output.createBuffer(samples, {1, 22050, 16});
        ASSERT_NE(buffer, nullptr);
        buffer->play();
        for (int i = 0; i < 1000 && buffer->isPlaying(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_FALSE(buffer->isPlaying()) << "a one-shot sound never ended";
        // Some silence after it: a looping or restarted sound would show here.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        output.close();
    }  // the device closes with the last buffer and finishes the file

    const testing::Bytes file = testing::readAll(outputPath);
    std::string error;
    const auto wave = parseRiffWave(file, error);
    ASSERT_TRUE(wave.has_value()) << error;
    ASSERT_EQ(wave->format.bitsPerSample, 16);  // the configuration asks for int16
    const std::size_t channels = wave->format.channels;
    ASSERT_GE(channels, 1u);
    const std::size_t frames = wave->data.size() / (2 * channels);
    std::size_t loudFrames = 0;
    int peak = 0;
    for (std::size_t frame = 0; frame < frames; ++frame) {
        int loudest = 0;
        for (std::size_t channel = 0; channel < channels; ++channel) {
            const std::size_t at = (frame * channels + channel) * 2;
            const auto sample = static_cast<std::int16_t>(wave->data[at] | wave->data[at + 1] << 8);
            loudest = std::max(loudest, std::abs(int(sample)));
        }
        peak = std::max(peak, loudest);
        loudFrames += loudest > 200 ? 1 : 0;
    }
    EXPECT_GT(peak, 2000) << "nothing audible was written";
    // The tone lasts 0.25 s at the output rate, give or take its zero crossings.
    const double seconds = double(loudFrames) / wave->format.samplesPerSecond;
    EXPECT_GT(seconds, 0.15);
    EXPECT_LT(seconds, 0.35);
}

}  // namespace
}  // namespace plimbo
