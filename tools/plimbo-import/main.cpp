// plimbo-import: turns a character model (glTF 2.0, VRM, FBX, Collada, MMD
// and the other formats assimp reads) into a Plimbo character folder.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "CharacterFiles.h"

namespace {

void usage() {
    std::fprintf(
        stderr,
        "usage: plimbo-import MODEL OUTDIR [--height PIXELS] [--motion NAME=FILE.vrma]...\n"
        "Writes OUTDIR/data.glj, its message table, message.xml and the textures.\n"
        "  --height PIXELS       window height (default 320)\n"
        "  --motion NAME=FILE    adds a VRM Animation clip as the action NAME\n");
}

int fail(const std::string& message) {
    std::fprintf(stderr, "plimbo-import: %s\n", message.c_str());
    return 1;
}

bool plainWord(const std::string& name) {
    if (name.empty() || name.size() > 60) {
        return false;
    }
    for (unsigned char c : name) {
        if (c <= 0x20 || c == '"' || c == '(' || c == ')' || c == 0x7F) {
            return false;
        }
    }
    return true;
}

// Some of assimp's readers loop for a very long time over a corrupt count
// (PLY with four billion elements); past this the import is given up.
constexpr auto kReadingTimeLimit = std::chrono::seconds(120);

// Runs the import on a thread and waits for it at most kReadingTimeLimit;
// a thread stuck inside assimp cannot be stopped, so the program then ends
// at once with the error.
plimbo::import::ImportOutcome importWithTimeLimit(const std::string& model,
                                                  const plimbo::import::ImportOptions& options) {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    plimbo::import::ImportOutcome outcome;
    std::thread worker([&] {
        plimbo::import::ImportOutcome result = plimbo::import::importCharacter(model, options);
        const std::lock_guard lock(mutex);
        outcome = std::move(result);
        done = true;
        finished.notify_one();
    });
    std::unique_lock lock(mutex);
    if (!finished.wait_for(lock, kReadingTimeLimit, [&] { return done; })) {
        std::fprintf(stderr,
                     "plimbo-import: %s: reading the model did not finish within %lld seconds\n",
                     model.c_str(), static_cast<long long>(kReadingTimeLimit.count()));
        std::fflush(stderr);
        _exit(1);
    }
    lock.unlock();
    worker.join();
    return outcome;
}

}  // namespace

int main(int argc, char** argv) {
    // assimp's readers trust the counts in a file: a corrupt one can ask
    // for hundreds of gigabytes, which the system would grant lazily and
    // then end the program for. Bounded address space turns that into a
    // failed allocation, which assimp reports as a read error. A sanitized
    // build reserves terabytes of shadow memory up front and cannot start
    // under such a limit; its own allocator caps huge requests instead.
#ifndef PLIMBO_SANITIZED
    constexpr rlim_t kAddressSpaceLimit = rlim_t{16} << 30;
    const rlimit addressSpace{kAddressSpaceLimit, kAddressSpaceLimit};
    setrlimit(RLIMIT_AS, &addressSpace);
#endif
    plimbo::import::ImportOptions options;
    std::string model, folder;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            usage();
            return 0;
        }
        if (arg == "--height" || arg == "--motion") {
            if (i + 1 >= argc) {
                return fail(arg + " needs a value");
            }
            const std::string value = argv[++i];
            if (arg == "--height") {
                char* end = nullptr;
                const long height = std::strtol(value.c_str(), &end, 10);
                if (end == value.c_str() || *end != '\0' || height < 16 || height > 4096) {
                    return fail("--height wants a number of pixels from 16 to 4096, not \"" +
                                value + "\"");
                }
                options.windowHeight = static_cast<int>(height);
            } else {
                const auto equals = value.find('=');
                if (equals == std::string::npos || !plainWord(value.substr(0, equals))) {
                    return fail(
                        "--motion wants NAME=FILE.vrma with a name of at most 60 "
                        "characters and no blanks, not \"" +
                        value + "\"");
                }
                options.motions.push_back({value.substr(0, equals), value.substr(equals + 1)});
            }
        } else if (!arg.empty() && arg[0] == '-') {
            usage();
            return fail("unknown option " + arg);
        } else if (model.empty()) {
            model = arg;
        } else if (folder.empty()) {
            folder = arg;
        } else {
            usage();
            return fail("too many arguments");
        }
    }
    if (model.empty() || folder.empty()) {
        usage();
        return fail("MODEL and OUTDIR are needed");
    }
    const auto outcome = importWithTimeLimit(model, options);
    if (!outcome.ok) {
        return fail(model + ": " + outcome.error);
    }
    std::error_code code;
    std::filesystem::create_directories(folder, code);
    for (const auto& [name, bytes] : outcome.files) {
        const auto path = std::filesystem::path(folder) / name;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            return fail("cannot write " + path.string());
        }
    }
    return 0;
}
