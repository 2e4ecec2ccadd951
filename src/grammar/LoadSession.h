// Everything one data-file load works with, from its first line to the end
// of its finishing pass: the viewer parts it writes, the parse state and
// context, the sound list, the warnings and the budgets that bound what a
// corrupt file can make the load allocate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "animation/AnimationManager.h"
#include "grammar/CurveBaker.h"
#include "grammar/LoadLimits.h"
#include "grammar/LoadWarnings.h"
#include "grammar/ParseContext.h"
#include "grammar/ParseState.h"
#include "grammar/SoundList.h"
#include "scene/CharacterModel.h"
#include "viewer/PlimboViewerIF.h"

namespace plimbo {

struct LoadSession {
    LoadSession(PlimboViewerIF& viewerIF, std::vector<std::string> tables, const LoadLimits& bounds,
                std::FILE* diagnostics)
        : viewer(viewerIF),
          model(viewerIF.characterModel()),
          animation(viewerIF.animationManager()),
          limits(bounds),
          warnings(diagnostics),
          baker(warnings, bounds.bakedEntryBudget),
          pixelsLeft(bounds.pixelBudget),
          skinWeightsLeft(bounds.skinWeightBudget),
          firstNewMesh(model.meshes.size()),
          messageTables(std::move(tables)) {}

    LoadSession(const LoadSession&) = delete;
    LoadSession& operator=(const LoadSession&) = delete;

    PlimboViewerIF& viewer;
    CharacterModel& model;
    AnimationManager& animation;
    const LoadLimits limits;
    LoadWarnings warnings;
    CurveBaker baker;
    ParseState state = ParseState::none;
    ParseContext context;
    SoundList sounds;
    std::int64_t pixelsLeft;
    std::int64_t skinWeightsLeft;
    // Meshes from here on came with this load; earlier loads' meshes are
    // already re-centred.
    std::size_t firstNewMesh;
    // Read after the sounds, in order; a missing one is skipped.
    std::vector<std::string> messageTables;
};

}  // namespace plimbo
