/*
 * Keeps compressed pictures of frames keyed by frame number, cropped to their visible pixels.
 * store and fetch share one PictureInputs record: store clears everything and records the new
 * inputs when they differ, and fetch refuses whenever they do not match. bytes_ counts the
 * compressed sizes against budget_, and dropStalePicture makes room by lastUse; useClock_ advances
 * only in fetch, so a picture's age counts fetch requests. shown_ follows the frame last stored or
 * fetched.
 */
#include "render/FrameCache.h"

#include <algorithm>
#include <cstring>

#include "render/SceneState.h"

namespace plimbo {

namespace {

constexpr std::size_t kPixelBytes = 4;
// Frames seen once are forgotten past this many: an action of hours would
// otherwise make the set grow all day.
constexpr std::size_t kMaxSeenFrames = 16384;

// The frame's size in pixels when `bgra` holds exactly its pixels.
bool frameSize(const SceneState& scene, std::size_t bytes, std::size_t& width,
               std::size_t& height) {
    // A zero or negative size never matches; otherwise the span must hold exactly width * height *
    // 4 bytes, e.g. 307200 for 240 x 320.
    if (scene.gl.width < 1 || scene.gl.height < 1) {
        return false;
    }
    width = static_cast<std::size_t>(scene.gl.width);
    height = static_cast<std::size_t>(scene.gl.height);
    return width * height * kPixelBytes == bytes;
}

struct Rectangle {
    std::size_t left = 0;
    std::size_t top = 0;
    std::size_t columns = 0;
    std::size_t rows = 0;
};

// The smallest rectangle holding every pixel that is not all zero.
Rectangle visibleRectangle(std::span<const std::uint8_t> bgra, std::size_t width,
                           std::size_t height) {
    // Reads each pixel as one 32-bit word, so a pixel counts as visible when any of its four
    // bytes, alpha included, is not zero.
    Rectangle r;
    std::size_t left = width;
    std::size_t right = 0;
    std::size_t top = height;
    std::size_t bottom = 0;
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* row = bgra.data() + y * width * kPixelBytes;
        std::size_t first = width;
        std::size_t last = 0;
        for (std::size_t x = 0; x < width; ++x) {
            std::uint32_t pixel = 0;
            std::memcpy(&pixel, row + x * kPixelBytes, kPixelBytes);
            if (pixel != 0) {
                first = std::min(first, x);
                last = x;
            }
        }
        if (first < width) {
            left = std::min(left, first);
            right = std::max(right, last);
            top = std::min(top, y);
            bottom = y;
        }
    }
    // With no visible pixel top stays at height and the rectangle stays empty. Pixels only at (3,
    // 5) and (7, 9) give left 3, top 5, 5 columns and 5 rows.
    if (top < height) {
        r = Rectangle{left, top, right - left + 1, bottom - top + 1};
    }
    return r;
}

}  // namespace

bool FrameCache::showing(const SceneState& scene, const FrameServices& services,
                         std::int32_t f) const {
    return shown_ == f && inputs_.matches(scene, services);
}

bool FrameCache::fetch(const SceneState& scene, const FrameServices& services, std::int32_t f,
                       std::span<std::uint8_t> bgra) {
    // Ticks on every request, hit or miss, before any early return.
    ++useClock_;
    std::size_t width = 0;
    std::size_t height = 0;
    if (pictures_.empty() || !frameSize(scene, bgra.size(), width, height) ||
        !inputs_.matches(scene, services)) {
        return false;
    }
    const auto found = pictures_.find(f);
    if (found == pictures_.end()) {
        return false;
    }
    Picture& picture = found->second;
    const std::size_t rowBytes = picture.columns * kPixelBytes;
    // An empty rectangle skips decompression; the memset below then leaves the frame fully
    // transparent.
    rectangle_.resize(rowBytes * picture.rows);
    if (picture.columns > 0 && !inflater_.decompress(picture.compressed, rectangle_)) {
        // A picture that no longer inflates is dropped and its bytes taken off the total.
        bytes_ -= picture.compressed.size();
        pictures_.erase(found);
        return false;
    }
    // Only the kept rectangle is copied back, so the rest is cleared to 0 as it was when stored.
    std::memset(bgra.data(), 0, bgra.size());
    for (std::size_t y = 0; y < picture.rows; ++y) {
        std::memcpy(bgra.data() + ((picture.top + y) * width + picture.left) * kPixelBytes,
                    rectangle_.data() + y * rowBytes, rowBytes);
    }
    picture.lastUse = useClock_;
    ++hits_;
    shown_ = f;
    return true;
}

void FrameCache::store(const SceneState& scene, const FrameServices& services, std::int32_t f,
                       std::span<const std::uint8_t> bgra, bool looping) {
    // clear() also empties seen_, so the frame stored right after a change counts as new and,
    // unless looping, is only marked as seen.
    if (!inputs_.matches(scene, services)) {
        clear();
        inputs_.record(scene, services);
    }
    shown_ = f;
    std::size_t width = 0;
    std::size_t height = 0;
    // shown_ is already set, so it follows the frame just drawn even when nothing is kept.
    if (pictures_.contains(f) || !frameSize(scene, bgra.size(), width, height)) {
        return;
    }
    // The set is emptied whole at the limit, so frames seen before then count as new once more.
    if (seen_.size() >= kMaxSeenFrames) {
        seen_.clear();
    }
    // insert's second is true for a frame not seen before; a frame of the idle loop is kept even
    // then.
    if (seen_.insert(f).second && !looping) {
        return;  // the first time: it may never come again
    }
    const Rectangle r = visibleRectangle(bgra, width, height);
    const std::size_t rowBytes = r.columns * kPixelBytes;
    rectangle_.resize(rowBytes * r.rows);
    for (std::size_t y = 0; y < r.rows; ++y) {
        std::memcpy(rectangle_.data() + y * rowBytes,
                    bgra.data() + ((r.top + y) * width + r.left) * kPixelBytes, rowBytes);
    }
    compressed_.clear();
    // A picture that fails to compress, or is larger than the whole budget, is never kept.
    if ((r.columns > 0 && !deflater_.compress(rectangle_, compressed_)) ||
        compressed_.size() > budget_) {
        return;
    }
    // Pictures are dropped until the newcomer fits; when the oldest was used too recently, the
    // newcomer is left out instead and the kept ones stay.
    while (!pictures_.empty() && bytes_ + compressed_.size() > budget_) {
        if (!dropStalePicture()) {
            return;
        }
    }
    Picture picture;
    picture.compressed = compressed_;
    picture.left = r.left;
    picture.top = r.top;
    picture.columns = r.columns;
    picture.rows = r.rows;
    picture.lastUse = useClock_;
    bytes_ += picture.compressed.size();
    pictures_.emplace(f, std::move(picture));
}

bool FrameCache::dropStalePicture() {
    // A linear scan for the smallest lastUse; its only caller asks only while pictures_ is not
    // empty. With 10 pictures kept, the oldest goes only if it was last used more than 20 requests
    // ago.
    const auto oldest = std::min_element(
        pictures_.begin(), pictures_.end(),
        [](const auto& a, const auto& b) { return a.second.lastUse < b.second.lastUse; });
    // Used within the last two rounds of the whole cache: part of a loop
    // that does not fit. Dropping it for the newcomer would, loop after
    // loop, drop every picture just before it came round again.
    if (useClock_ - oldest->second.lastUse <= 2 * pictures_.size()) {
        return false;
    }
    bytes_ -= oldest->second.compressed.size();
    pictures_.erase(oldest);
    return true;
}

// hits_ and useClock_ are kept across a clear, and the budget stays as it was.
void FrameCache::clear() {
    pictures_.clear();
    seen_.clear();
    bytes_ = 0;
    inputs_.forget();
    shown_.reset();
}

}  // namespace plimbo
