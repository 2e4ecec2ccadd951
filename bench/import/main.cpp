// Times plimbo-import's whole conversion of an avatar (reading with assimp,
// the conversion, texture decoding and TGA writing, the data file's text and
// scrambling) against assimp's ReadFile of the same file with the same
// post-processing, each the best of a few runs in this one process, and
// prints both and their ratio. The conversion should add at most as much
// again as assimp's reading (a ratio of 2.0 or less).
//
// usage: plimbo-bench-import [MODEL]   (default: the largest test avatar)
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <assimp/Importer.hpp>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "CharacterFiles.h"
#include "ModelFile.h"

namespace {

constexpr int kRepeats = 3;

double bestSeconds(const std::function<bool()>& run) {
    double best = 1e300;
    for (int i = 0; i < kRepeats; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (!run()) {
            return -1.0;
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string model = argc > 1 ? argv[1] : PLIMBO_BENCH_AVATAR;
    if (!std::filesystem::exists(model)) {
        std::fprintf(stderr, "plimbo-bench-import: %s does not exist\n", model.c_str());
        return 1;
    }
    std::size_t files = 0;
    const double reading = bestSeconds([&] {
        const plimbo::import::ModelFile file = plimbo::import::readModelFile(model);
        return file.scene != nullptr;
    });
    const double importing = bestSeconds([&] {
        const plimbo::import::ImportOutcome outcome = plimbo::import::importCharacter(model, {});
        files = outcome.files.size();
        return outcome.ok;
    });
    if (reading < 0 || importing < 0) {
        std::fprintf(stderr, "plimbo-bench-import: %s does not import\n", model.c_str());
        return 1;
    }
    std::printf("model: %s\n", model.c_str());
    std::printf("assimp ReadFile:        %8.1f ms\n", reading * 1e3);
    std::printf("plimbo-import, in all:  %8.1f ms (%zu files)\n", importing * 1e3, files);
    std::printf("ratio (import / read):  %8.2f (at most 2.0 wanted)\n", importing / reading);
    return 0;
}
