// Textures of the model as the TGA files the viewer reads: embedded images
// and external files are decoded (PNG with libpng, JPEG and the rest with
// Qt's image reader), scaled down to at most kMaxTextureSide and written as
// 32-bit TGA with alpha.
#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct aiScene;

namespace plimbo::import {

inline constexpr int kMaxTextureSide = 1024;

enum class AlphaUse {
    Opaque,  // alpha ignored
    Blend,   // alpha kept
    Cutout,  // alpha made 0 or 255 at the cutoff
};

// The TGA bytes for the texture `path` names (an embedded "*N" or a file
// relative to `folder`), or nothing when it cannot be decoded.
std::optional<std::string> exportTexture(const aiScene& scene, const std::string& path,
                                         const std::string& folder, AlphaUse alpha, double cutoff);

// Textures exported on threads of their own, a few at a time, while the
// rest of the import goes on: large avatars bring a dozen 1024 x 1024
// images, whose decoding is most of an import's processor time.
class TextureDecoding {
  public:
    struct Job {
        std::string path;  // as exportTexture takes it
        AlphaUse alpha;
        double cutoff;
        std::string fileName;  // of the TGA file in the output folder
    };
    struct Result {
        std::string fileName;
        std::optional<std::string> tga;  // nothing when the texture cannot be decoded
    };

    TextureDecoding() = default;
    ~TextureDecoding();  // waits for the threads
    TextureDecoding(const TextureDecoding&) = delete;
    TextureDecoding& operator=(const TextureDecoding&) = delete;

    // Starts exporting `jobs`; `scene` stays alive until finish() or the end.
    void start(const aiScene& scene, const std::string& folder, std::vector<Job> jobs);
    // Waits for the exports; their results in the jobs' order.
    std::vector<Result> finish();

  private:
    void join();

    const aiScene* scene_ = nullptr;
    std::string folder_;
    std::vector<Job> jobs_;
    std::vector<std::optional<std::string>> images_;  // parallel to jobs_
    std::atomic<std::size_t> next_{0};
    std::vector<std::thread> threads_;
};

}  // namespace plimbo::import
