// An AudioOutput that records what the sound bank asks of it: buffers keep
// their samples and a log of play, stop and rewind calls, and creation can be
// made to fail.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/AudioOutput.h"

namespace plimbo::testing {

// Shared between the FakeAudioBuffer given to the code under test and FakeAudioOutput::buffers, so
// a test can still read a buffer's log and samples after the code has destroyed it; released then
// reads true.
struct FakeBufferState {
    // The buffer's index in FakeAudioOutput::buffers, counted in creation order.
    int id = 0;
    platform::PcmFormat format;
    std::vector<std::uint8_t> samples;
    std::vector<std::string> calls;  // "play", "stop", "rewind"
    bool playing = false;
    bool released = false;
};

class FakeAudioBuffer final : public platform::AudioBuffer {
  public:
    explicit FakeAudioBuffer(std::shared_ptr<FakeBufferState> state) : state_(std::move(state)) {}
    ~FakeAudioBuffer() override { state_->released = true; }
    void play() override {
        state_->calls.push_back("play");
        state_->playing = true;
    }
    void stop() override {
        state_->calls.push_back("stop");
        state_->playing = false;
    }
    // Only logged: playing keeps its value, so a rewind of a playing buffer leaves it playing.
    void rewind() override { state_->calls.push_back("rewind"); }
    bool isPlaying() const override { return state_->playing; }

  private:
    std::shared_ptr<FakeBufferState> state_;
};

class FakeAudioOutput final : public platform::AudioOutput {
  public:
    platform::AudioOpenResult open() override {
        // Any openResult other than Opened leaves the output closed, so every later createBuffer
        // returns null until an open succeeds.
        open_ = openResult == platform::AudioOpenResult::Opened;
        return openResult;
    }
    void close() override {
        open_ = false;
        ++closes;
    }
    bool isOpen() const override { return open_; }
    std::unique_ptr<platform::AudioBuffer> createBuffer(
        std::span<const std::uint8_t> pcm, const platform::PcmFormat& format) override {
        // Nothing is added to buffers on this path, so ids stay equal to positions in that list.
        if (!open_ || failCreation) {
            return nullptr;
        }
        auto state = std::make_shared<FakeBufferState>();
        state->id = static_cast<int>(buffers.size());
        state->format = format;
        // The samples are copied, so a test can check them after the caller's pcm storage is gone.
        state->samples.assign(pcm.begin(), pcm.end());
        buffers.push_back(state);
        return std::make_unique<FakeAudioBuffer>(state);
    }

    platform::AudioOpenResult openResult = platform::AudioOpenResult::Opened;
    bool failCreation = false;
    // Counts every close call, including one on an output that is already closed.
    int closes = 0;
    std::vector<std::shared_ptr<FakeBufferState>> buffers;  // every buffer ever made

  private:
    bool open_ = false;
};

}  // namespace plimbo::testing
