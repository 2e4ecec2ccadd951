// Whole data files through the grammar and its finishing pass, read as
// plain text and as scrambled lines, on a test viewer. Checks the promises
// the finished model makes to the deformation and the renderer.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>

#include "data/DataFileLoader.h"
#include "data/DataFileReader.h"
#include "grammar/DataFileGrammar.h"
#include "platform/MessageBox.h"
#include "support/TestViewer.h"

namespace {

using plimbo::DataFileMode;

// Stops the run with a trap when a promise fails, which the fuzzing engine records as a crash for
// this input.
void check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

// Answers every box with Ok and shows nothing, so a load never waits on a user; the count is kept
// but not checked.
class CountingMessageBox final : public plimbo::platform::MessageBoxService {
  public:
    plimbo::platform::MessageResult show(const plimbo::platform::MessageBoxRequest&) override {
        ++shown;
        return plimbo::platform::MessageResult::Ok;
    }
    int shown = 0;
};

// Smaller than a real load's bounds, so that inputs run fast; the logic that
// enforces them is the same.
plimbo::LoadLimits fuzzLimits() {
    plimbo::LoadLimits limits;
    limits.maxTimelineFrame = 2000;
    limits.bakedEntryBudget = 200'000;
    // 1 << 16 is 65536 pixels, so one 256 x 256 embedded texture already fills the budget.
    limits.pixelBudget = 1 << 16;
    limits.skinWeightBudget = 1 << 16;
    limits.maxSkinClusterJoints = 256;
    return limits;
}

// The promises the finished model makes, checked after the grammar's finishing pass.
void checkModel(const plimbo::testing::TestViewer& viewer, const plimbo::LoadLimits& limits) {
    const plimbo::CharacterModel& model = viewer.model;
    // The loading flag must be cleared by the end of the load, even when the input stops
    // mid-section.
    check(!viewer.loading);
    // The active camera must index an existing camera, so the list can never be empty after a
    // load.
    check(model.activeCamera >= 0 &&
          static_cast<std::size_t>(model.activeCamera) < model.cameras.size());
    for (const auto& mesh : model.meshes) {
        // Targets and weight curves are paired by position, so the two lists must have the same
        // length.
        check(mesh->blendTargets.size() == mesh->blendWeights.size());
        for (const std::int32_t target : mesh->blendTargets) {
            const plimbo::MESH* other = model.meshAt(target);
            // The deformation reads one target vertex for each base vertex, so every target must
            // exist and be at least as long as its base.
            check(other != nullptr && other->vertices.size() >= mesh->vertices.size());
        }
        check(mesh->vertices.empty() || !mesh->textureCoordinates.empty());
        for (const plimbo::ANIM* curve : {mesh->alpha.get(), mesh->translateX.get()}) {
            // A baked table covers frames 0 to maxTimelineFrame, one entry each: at most 2001
            // entries with these limits.
            check(curve == nullptr || curve->bakedValues.size() <=
                                          static_cast<std::size_t>(limits.maxTimelineFrame) + 1);
        }
    }
    for (const auto& texture : model.textures) {
        // Width times height is worked out in size_t, so the product cannot overflow an int.
        check(texture->pixels.size() ==
              static_cast<std::size_t>(texture->width) * static_cast<std::size_t>(texture->height));
    }
    const std::int32_t start = viewer.view.startFrame;
    for (const auto& joint : model.joints) {
        for (const plimbo::ANIM* scale :
             {joint->scaleX.get(), joint->scaleY.get(), joint->scaleZ.get()}) {
            if (scale != nullptr) {
                const double value = scale->evaluate(start);
                // A scale of zero, or one that is not finite, at the start frame cannot be undone,
                // so the grammar drops such curves.
                check(value != 0.0 && std::isfinite(value));
            }
        }
    }
    // The frame range read from "time:" is clamped to plus or minus maxTimelineFrame.
    check(std::abs(viewer.view.endFrame) <= limits.maxTimelineFrame);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const char> bytes(reinterpret_cast<const char*>(data), size);
    const plimbo::LoadLimits limits = fuzzLimits();
    for (const DataFileMode mode : {DataFileMode::Plain, DataFileMode::Scrambled}) {
        plimbo::testing::TestViewer viewer;
        CountingMessageBox box;
        plimbo::DataFileReader reader;
        reader.openBuffer(bytes, mode);
        // Warnings are part of the behaviour but not of what is checked.
        std::FILE* const sink = std::fopen("/dev/null", "w");
        {
            // The block ends the grammar's life before the sink it writes warnings to is closed;
            // if fopen failed, the grammar is given a null stream.
            plimbo::DataFileGrammar grammar(viewer, box, {}, limits, sink);
            plimbo::readDataFileLines(reader, viewer, grammar);
            // The finishing pass runs after the last line has been read.
            grammar.finishLoad(reader);
        }
        if (sink != nullptr) {
            std::fclose(sink);
        }
        checkModel(viewer, limits);
    }
    return 0;
}
