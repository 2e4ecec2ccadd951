// Times plimbo-import's whole conversion of an avatar (reading with assimp,
// the conversion, texture decoding and TGA writing, the data file's text and
// scrambling) against assimp's ReadFile of the same file with the same
// post-processing, each the best of a few runs in this one process, and
// prints both and their ratio. The conversion should add at most as much
// again as assimp's reading (a ratio of 2.0 or less).
//
// Both clocks are printed. Wall-clock time is what the user waits; the
// import decodes textures on other threads, so on an idle machine with
// spare cores its wall ratio is lower than its processor ratio. Processor
// time (all the process's threads together) counts the work itself, which
// other programs on a shared machine do not blur; the 2.0 goal holds for it.
// The calling thread's own processor time gives a floor for the wall clock
// on an idle machine: the reading (on that thread alone), then the rest of
// that thread's work or all the rest spread over every core, whichever is
// longer.
//
// usage: plimbo-bench-import [MODEL]   (default: the largest test avatar)
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <assimp/Importer.hpp>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "CharacterFiles.h"
#include "ModelFile.h"

namespace {

constexpr int kRepeats = 3;

double seconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct Timing {  // each the best of the runs
    double wall = 1e300;
    double processor = 1e300;  // all threads
    double thread = 1e300;     // the calling thread
    bool ok = true;
};

Timing best(const std::function<bool()>& run) {
    Timing timing;
    for (int i = 0; i < kRepeats; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const double startProcessor = seconds(CLOCK_PROCESS_CPUTIME_ID);
        const double startThread = seconds(CLOCK_THREAD_CPUTIME_ID);
        if (!run()) {
            timing.ok = false;
            return timing;
        }
        const double thread = seconds(CLOCK_THREAD_CPUTIME_ID) - startThread;
        const double processor = seconds(CLOCK_PROCESS_CPUTIME_ID) - startProcessor;
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        timing.wall = std::min(timing.wall, took.count());
        timing.processor = std::min(timing.processor, processor);
        timing.thread = std::min(timing.thread, thread);
    }
    return timing;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string model = argc > 1 ? argv[1] : PLIMBO_BENCH_AVATAR;
    if (!std::filesystem::exists(model)) {
        std::fprintf(stderr, "plimbo-bench-import: %s does not exist\n", model.c_str());
        return 1;
    }
    std::size_t files = 0;
    const Timing reading = best([&] {
        const plimbo::import::ModelFile file = plimbo::import::readModelFile(model);
        return file.scene != nullptr;
    });
    const Timing importing = best([&] {
        const plimbo::import::ImportOutcome outcome = plimbo::import::importCharacter(model, {});
        files = outcome.files.size();
        return outcome.ok;
    });
    if (!reading.ok || !importing.ok) {
        std::fprintf(stderr, "plimbo-bench-import: %s does not import\n", model.c_str());
        return 1;
    }
    std::printf("model: %s\n", model.c_str());
    std::printf("                         wall clock   processor (all threads)\n");
    std::printf("assimp ReadFile:        %8.1f ms   %8.1f ms\n", reading.wall * 1e3,
                reading.processor * 1e3);
    std::printf("plimbo-import, in all:  %8.1f ms   %8.1f ms (%zu files)\n", importing.wall * 1e3,
                importing.processor * 1e3, files);
    std::printf("ratio (import / read):  %8.2f      %8.2f    (at most 2.0 wanted, processor)\n",
                importing.wall / reading.wall, importing.processor / reading.processor);
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const double rest = importing.processor - reading.processor;
    const double threadRest = importing.thread - reading.processor;
    const double floor = reading.processor + std::max(threadRest, rest / cores);
    std::printf("import's calling thread: %8.1f ms processor\n", importing.thread * 1e3);
    std::printf("idle machine, %u cores:  at least %.1f ms wall clock, a ratio of %.2f\n", cores,
                floor * 1e3, floor / reading.processor);
    return 0;
}
