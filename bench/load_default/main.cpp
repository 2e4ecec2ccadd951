// plimbo-bench-load-default [FOLDER]: loads the default character's data.glj
// the way start-up does (in the character's folder, every sound decoded into
// a sound bank on a silent output, the message table attached) and prints
// the resident memory before and after the first load, then the time of
// further loads into fresh viewers (minimum and median). FOLDER defaults to
// assets/default of the source tree.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "CountingAudioOutput.h"
#include "data/DataFileReader.h"
#include "grammar/CharacterLoad.h"
#include "support/FakePlatform.h"
#include "support/TestViewer.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRepeats = 15;

// Resident set in kilobytes: the second field of /proc/self/statm, in pages.
long residentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// Anonymous (private) resident memory in kilobytes: RssAnon of
// /proc/self/status, the part that copies kept alive by the program make up;
// 0 where the kernel does not report it.
long anonymousKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("RssAnon:", 0) == 0) {
            return std::atol(line.c_str() + 8);
        }
    }
    return 0;
}

struct Load {
    plimbo::testing::TestViewer viewer;
    plimbo::testing::FakeMessageBox messageBox;
    plimbo::assets::CountingAudioOutput audio;
    bool ok = false;

    Load() {
        plimbo::openSoundDevice(viewer.sounds, audio);
        plimbo::DataFileReader reader;
        ok = plimbo::loadCharacterData(reader, "data.glj", viewer, messageBox) &&
             messageBox.shown.empty();
    }
    ~Load() { plimbo::releaseSoundDevice(viewer.sounds); }
    Load(const Load&) = delete;
    Load& operator=(const Load&) = delete;
};

double milliseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path folder =
        argc > 1 ? fs::path(argv[1]) : fs::path(PLIMBO_SOURCE_DIR) / "assets" / "default";
    std::error_code error;
    fs::current_path(folder, error);
    if (error) {
        std::fprintf(stderr, "plimbo-bench-load-default: %s: %s\n", folder.c_str(),
                     error.message().c_str());
        return 2;
    }

    const long before = residentKilobytes();
    const long anonymousBefore = anonymousKilobytes();
    const auto start = std::chrono::steady_clock::now();
    auto first = std::make_unique<Load>();
    const double firstMs = milliseconds(std::chrono::steady_clock::now() - start);
    const long after = residentKilobytes();
    const long anonymousAfter = anonymousKilobytes();
    if (!first->ok) {
        std::fprintf(stderr, "plimbo-bench-load-default: data.glj did not load cleanly\n");
        return 1;
    }
    std::size_t vertices = 0;
    for (const auto& mesh : first->viewer.model.meshes) {
        vertices += mesh->vertices.size();
    }
    std::printf("data.glj: %zu meshes, %zu vertices, %zu joints, %zu sounds decoded\n",
                first->viewer.model.meshes.size(), vertices, first->viewer.model.joints.size(),
                first->audio.formats.size());
    std::printf("first load: %.1f ms; resident %ld kB before, %ld kB after (+%ld kB)\n", firstMs,
                before, after, after - before);
    std::printf("first load: anonymous %ld kB before, %ld kB after (+%ld kB)\n", anonymousBefore,
                anonymousAfter, anonymousAfter - anonymousBefore);

    std::vector<double> times;
    for (int i = 0; i < kRepeats; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        const Load load;
        times.push_back(milliseconds(std::chrono::steady_clock::now() - t0));
        if (!load.ok) {
            std::fprintf(stderr, "plimbo-bench-load-default: a repeated load failed\n");
            return 1;
        }
    }
    std::sort(times.begin(), times.end());
    std::printf("%d more loads: min %.1f ms, median %.1f ms\n", kRepeats, times.front(),
                times[times.size() / 2]);
    return 0;
}
