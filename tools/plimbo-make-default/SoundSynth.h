// Synthesised sound cues for the default character's actions: chimes, boings,
// pops and a little tune, built from sine partials with exponential decays,
// and their encodings as WAV (plain or with scrambled samples) and MP3.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plimbo::makedefault {

struct Sound {
    int sampleRate = 22050;
    std::vector<double> samples;  // mono, -1 to 1
};

// The cue of each sound file the data file names, by file name.
Sound synthesizeCue(const std::string& fileName);

// 16-bit PCM samples, scaled so that the loudest sample reaches `peak`.
std::vector<std::int16_t> toPcm16(const Sound& sound, double peak);

// A RIFF WAVE file with a 16-byte "fmt " chunk (mono, 16 bits).
std::string encodeWav(const std::vector<std::int16_t>& pcm, int sampleRate, bool scrambleSamples);

// Constant bit rate MPEG-1 layer III, mono, without tags, so the file starts
// with a frame header; the same input always gives the same bytes.
std::string encodeMp3(const std::vector<std::int16_t>& pcm, int sampleRate);

}  // namespace plimbo::makedefault
