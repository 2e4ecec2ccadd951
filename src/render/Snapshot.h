// Headless snapshots: the character rendered off screen at one frame, as the
// window would show it, written as a PNG with straight alpha. Needs no
// display; used by the program's --snapshot option and by the authors to
// check a data file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "render/HeadTrackerIF.h"
#include "render/SceneState.h"
#include "render/context/AntialiasMode.h"

namespace plimbo {

struct SnapshotOptions {
    std::string outputPath;  // the PNG file to write
    std::string dataFilePath = "data.glj";
    std::int32_t frame = 1;    // the integer frame shown
    std::int32_t width = 240;  // the window size
    std::int32_t height = 320;
    // Anti-aliasing samples: the largest mode the driver offers that is not
    // above this (1 at least).
    std::int32_t samples = 1;
    // With a tracker, the frame is drawn in the head-tracked view from its
    // head position, with the tracker overlay, as the window shows it when
    // head tracking is on.
    HeadTrackerIF* headTracker = nullptr;
};

struct SnapshotResult {
    bool ok = false;
    std::string message;       // why not, when !ok; empty on success
    std::int32_t samples = 0;  // the samples the frame was drawn with
};

// Loads the data file at `path` into `scene`'s model (the program passes its
// data-file load); false, with a reason in `error`, when it cannot.
using CharacterLoader =
    std::function<bool(const std::string& path, SceneState& scene, std::string& error)>;

// The mode a snapshot asking for `samples` draws with: the largest of
// `modes` (ascending, the 1-sample mode first, not empty) not above it, the
// first when none is.
const AntialiasMode& chooseSnapshotMode(const std::vector<AntialiasMode>& modes,
                                        std::int32_t samples);

// Size limit of a snapshot's sides.
inline constexpr std::int32_t kMaxSnapshotSide = 8192;

// Loads the character with `load`, applies its equipment selection, makes
// the rendering context at the requested size and samples, loads the
// textures (missing ones reported to `diagnostics`), puts the animation on
// the frame with the clock playing so that the joints follow their curves,
// renders it through renderFrame and writes the PNG. Leaves the context
// released. A failing step is reported in the result; nothing is written
// then.
SnapshotResult takeSnapshot(const SnapshotOptions& options, SceneState& scene,
                            const CharacterLoader& load, std::FILE* diagnostics = stderr);

}  // namespace plimbo
