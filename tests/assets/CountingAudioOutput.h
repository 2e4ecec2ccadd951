// An audio output without a device for loading the default character's
// sounds: it takes every buffer whose format a real backend takes and counts
// them, so a test sees exactly which sounds decoded.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "platform/AudioOutput.h"

namespace plimbo::assets {

class CountingAudioOutput final : public platform::AudioOutput {
  public:
    platform::AudioOpenResult open() override {
        open_ = true;
        return platform::AudioOpenResult::Opened;
    }
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }
    std::unique_ptr<platform::AudioBuffer> createBuffer(
        std::span<const std::uint8_t> pcm, const platform::PcmFormat& format) override {
        if (!open_ || pcm.empty() || !platform::isSupportedPcmFormat(format) ||
            pcm.size() % format.frameBytes() != 0) {
            return nullptr;
        }
        formats.push_back(format);
        return std::make_unique<SilentBuffer>();
    }

    std::vector<platform::PcmFormat> formats;  // of every buffer made, in order

  private:
    class SilentBuffer final : public platform::AudioBuffer {
      public:
        void play() override { playing_ = true; }
        void stop() override { playing_ = false; }
        void rewind() override {}
        bool isPlaying() const override { return playing_; }

      private:
        bool playing_ = false;
    };

    bool open_ = false;
};

}  // namespace plimbo::assets
