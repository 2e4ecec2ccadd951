// Finished pictures of a playing character, kept so that frames that come
// round again are shown without drawing them again. A character idles by
// looping one short action for half a minute at a time, and every picture
// of the loop depends only on its integer frame and on inputs that do not
// move while it idles; drawing the same pictures again every loop is the
// largest cost of a mascot on a software rasteriser. A picture of the idle
// loop is kept the first time it is drawn; any other when its frame is
// drawn the second time: frames that come once (the greeting, a chat) cost
// no compression and push nothing out. It is kept as
// the rectangle around its visible pixels, compressed (a frame of the
// default character shrinks about eightfold), up to a budget; past it, a
// picture not used for a while makes room, but one used recently does not:
// it belongs to a loop too long for the budget, and the part of the loop
// that fits keeps being shown from the cache instead of each picture being
// dropped just before it comes round again. Any change of the inputs drops
// them all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "render/PictureCompression.h"
#include "render/PictureInputs.h"

namespace plimbo {

class FrameCache {
  public:
    static constexpr std::size_t kDefaultBudget = std::size_t{8} << 20;

    explicit FrameCache(std::size_t budgetBytes = kDefaultBudget) : budget_(budgetBytes) {}
    FrameCache(const FrameCache&) = delete;
    FrameCache& operator=(const FrameCache&) = delete;

    // Whether the window shows frame `f` under the scene's current inputs
    // already, as the last picture stored or fetched.
    bool showing(const SceneState& scene, const FrameServices& services, std::int32_t f) const;

    // Copies the picture of frame `f` under the scene's current inputs into
    // `bgra` (the frame's width x height pixels of 4 bytes) when one is kept;
    // the window then counts as showing it.
    bool fetch(const SceneState& scene, const FrameServices& services, std::int32_t f,
               std::span<std::uint8_t> bgra);

    // Keeps the picture of frame `f` just read back, when the frame was drawn
    // before under the same inputs, or at once when it belongs to the loop
    // the character idles in (`looping`), which comes round by design. After
    // a change of the inputs the first picture only adopts them: while the
    // user turns the character they change every frame, and nothing would
    // come round again.
    void store(const SceneState& scene, const FrameServices& services, std::int32_t f,
               std::span<const std::uint8_t> bgra, bool looping = false);

    // The window got a picture the cache did not see (a pick frame, a frame
    // following the mouse): it no longer shows a kept one.
    void forgetShown() { shown_.reset(); }

    // Drops every picture: for changes the inputs cannot see, such as
    // textures loaded again under the same names.
    void clear();

    std::size_t frames() const { return pictures_.size(); }
    std::size_t bytes() const { return bytes_; }
    std::uint64_t hits() const { return hits_; }

  private:
    // Pixels outside the rectangle are 0 (transparent, premultiplied).
    struct Picture {
        std::vector<std::uint8_t> compressed;
        std::size_t left = 0;
        std::size_t top = 0;
        std::size_t columns = 0;  // 0: nothing visible
        std::size_t rows = 0;
        std::uint64_t lastUse = 0;
    };
    // Drops the picture used longest ago, unless it was used recently.
    bool dropStalePicture();

    std::size_t budget_;
    PictureInputs inputs_;
    std::unordered_map<std::int32_t, Picture> pictures_;
    std::size_t bytes_ = 0;
    // Counts the frames the cache was asked about: a picture's age.
    std::uint64_t useClock_ = 0;
    // Frames drawn once under the current inputs.
    std::unordered_set<std::int32_t> seen_;
    std::uint64_t hits_ = 0;
    std::optional<std::int32_t> shown_;
    std::vector<std::uint8_t> rectangle_;
    std::vector<std::uint8_t> compressed_;
    PictureDeflater deflater_;
    PictureInflater inflater_;
};

}  // namespace plimbo
