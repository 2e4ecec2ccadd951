#include "render/FrameCache.h"

#include <zlib.h>

#include <algorithm>

namespace plimbo {

namespace {

// The fastest level: a kept picture is compressed once while its frame is
// drawn, and the window's content (flat background, smooth shading)
// compresses well at any level.
constexpr int kCompressionLevel = 1;

}  // namespace

bool FrameCache::showing(const SceneState& scene, const FrameServices& services,
                         std::int32_t f) const {
    return shown_ == f && inputs_.matches(scene, services);
}

bool FrameCache::fetch(const SceneState& scene, const FrameServices& services, std::int32_t f,
                       std::span<std::uint8_t> bgra) {
    if (pictures_.empty() || !inputs_.matches(scene, services)) {
        return false;
    }
    const auto found = pictures_.find(f);
    if (found == pictures_.end() || found->second.size != bgra.size()) {
        return false;
    }
    Picture& picture = found->second;
    uLongf length = static_cast<uLongf>(bgra.size());
    if (uncompress(bgra.data(), &length, picture.compressed.data(),
                   static_cast<uLong>(picture.compressed.size())) != Z_OK ||
        length != bgra.size()) {
        bytes_ -= picture.compressed.size();
        pictures_.erase(found);
        return false;
    }
    picture.lastUse = ++useClock_;
    ++hits_;
    shown_ = f;
    return true;
}

void FrameCache::store(const SceneState& scene, const FrameServices& services, std::int32_t f,
                       std::span<const std::uint8_t> bgra) {
    if (!inputs_.matches(scene, services)) {
        clear();
        inputs_.record(scene, services);
        shown_ = f;
        return;
    }
    shown_ = f;
    if (pictures_.contains(f) || bgra.empty()) {
        return;
    }
    scratch_.resize(compressBound(static_cast<uLong>(bgra.size())));
    uLongf length = static_cast<uLongf>(scratch_.size());
    if (compress2(scratch_.data(), &length, bgra.data(), static_cast<uLong>(bgra.size()),
                  kCompressionLevel) != Z_OK ||
        length > budget_) {
        return;
    }
    while (!pictures_.empty() && bytes_ + length > budget_) {
        dropLeastRecentlyUsed();
    }
    Picture picture;
    picture.compressed.assign(scratch_.begin(),
                              scratch_.begin() + static_cast<std::ptrdiff_t>(length));
    picture.size = bgra.size();
    picture.lastUse = ++useClock_;
    bytes_ += picture.compressed.size();
    pictures_.emplace(f, std::move(picture));
}

void FrameCache::dropLeastRecentlyUsed() {
    const auto oldest = std::min_element(
        pictures_.begin(), pictures_.end(),
        [](const auto& a, const auto& b) { return a.second.lastUse < b.second.lastUse; });
    bytes_ -= oldest->second.compressed.size();
    pictures_.erase(oldest);
}

void FrameCache::clear() {
    pictures_.clear();
    bytes_ = 0;
    inputs_.forget();
    shown_.reset();
}

}  // namespace plimbo
