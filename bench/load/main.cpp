// Measures a whole data-file load (scrambled file, grammar, finishing pass)
// of a generated character of about 200,000 vertices and 400,000 faces
// against tinyobjloader parsing the same geometry written as a Wavefront OBJ
// file, in the same run, and prints both times and their ratio. Then loads
// assets/default/data.glj, when it exists, and prints its load time and the
// resident memory it added.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <tiny_obj_loader.h>

#include "data/DataFileReader.h"
#include "data/DataFileScrambler.h"
#include "grammar/CharacterLoad.h"
#include "platform/MessageBox.h"
#include "support/TestViewer.h"

namespace {

namespace fs = std::filesystem;

// A grid of kRows x kColumns vertices per part, two triangles per cell.
constexpr int kParts = 4;
constexpr int kRows = 250;
constexpr int kColumns = 200;
constexpr int kJoints = 24;
constexpr int kLastFrame = 300;
constexpr int kRepeats = 5;

// Answers Ok to every request without showing anything, so a load that would ask the user
// something goes on unattended and the timing holds no wait for input.
class SilentMessageBox final : public plimbo::platform::MessageBoxService {
  public:
    plimbo::platform::MessageResult show(const plimbo::platform::MessageBoxRequest&) override {
        return plimbo::platform::MessageResult::Ok;
    }
};

// Writes each value with a leading space and at most six significant digits, so callers can append
// coordinates one after another straight behind the line's keyword; snprintf's return value gives
// the length to append.
void appendNumber(std::string& out, double value) {
    char text[32];
    const int length = std::snprintf(text, sizeof text, " %.6g", value);
    out.append(text, static_cast<std::size_t>(length));
}

// The geometry lines shared by both formats ("v", "vt", "vn", "f"), for one
// part whose vertices are numbered from `base` in the OBJ file.
void appendPart(std::string& out, int part, int base, const char* indent) {
    // Each grid point gets a "v", a "vt" and a "vn" line in that order, so position, texture
    // coordinate and normal share one index and a face corner can be written as i/i/i.
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            // Column 0 gives angle 0 and the last column gives 2π, so the first and last columns
            // lie on the same seam but stay separate vertices.
            const double angle = 2.0 * M_PI * c / (kColumns - 1);
            // Each part spans 10 units of height and sits 10 units above the one before: part 1
            // runs from 10 at row 0 to 20 at row 249.
            const double height = 10.0 * r / (kRows - 1) + part * 10.0;
            // Varies with the row, between 2 and 4.
            const double radius = 3.0 + std::sin(r * 0.05 + part);
            out += indent;
            out += 'v';
            appendNumber(out, radius * std::cos(angle));
            appendNumber(out, height);
            appendNumber(out, radius * std::sin(angle));
            out += '\n';
            out += indent;
            out += "vt";
            appendNumber(out, static_cast<double>(c) / (kColumns - 1));
            appendNumber(out, static_cast<double>(r) / (kRows - 1));
            out += '\n';
            out += indent;
            out += "vn";
            appendNumber(out, std::cos(angle));
            appendNumber(out, 0.0);
            appendNumber(out, std::sin(angle));
            out += '\n';
        }
    }
    // Corners are counted from 1. objText passes each part's running base, so in the OBJ file part
    // 1 (base 50,000) starts at "50001/50001/50001". characterText passes 0, so every mesh's
    // corners count from 1 again.
    const auto corner = [&](int r, int c) {
        const std::string index = std::to_string(base + r * kColumns + c + 1);
        return index + '/' + index + '/' + index;
    };
    // Each cell (r, c) splits along its diagonal from (r, c) to (r + 1, c + 1) into two triangles.
    // That gives 249 x 199 x 2 = 99,102 faces per part.
    for (int r = 0; r + 1 < kRows; ++r) {
        for (int c = 0; c + 1 < kColumns; ++c) {
            out += indent;
            out += "f " + corner(r, c) + ' ' + corner(r, c + 1) + ' ' + corner(r + 1, c + 1) + '\n';
            out += indent;
            out += "f " + corner(r, c) + ' ' + corner(r + 1, c + 1) + ' ' + corner(r + 1, c) + '\n';
        }
    }
}

// Builds the data-file text: a time range line, then one indented mesh section per part, each
// followed by a color and a translateX curve line. After that come kJoints joints, each after the
// first naming the joint before it, so they form one chain.
std::string characterText() {
    std::string text = "time: 1 " + std::to_string(kLastFrame) + "\n";
    for (int part = 0; part < kParts; ++part) {
        text += "mesh part" + std::to_string(part) + " World\n";
        appendPart(text, part, 0, " ");
        text += " color 0.8 0.7 0.6\n translateX: 1 1 0.5 0 0 0 0\n";
    }
    for (int j = 0; j < kJoints; ++j) {
        text += "joint j" + std::to_string(j) + (j == 0 ? "" : " j" + std::to_string(j - 1)) +
                "\n translation 0 1 0\n rotateX: 3 1 0 150 0.5 300 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
                " rotateY: 2 1 0 300 1 0 0 0 0 0 0 0 0\n translateY: 1 1 1 0 0 0 0\n";
    }
    return text;
}

// Builds the same geometry as OBJ text, with one "o" object per part and no indentation.
std::string objText() {
    std::string text;
    for (int part = 0; part < kParts; ++part) {
        text += "o part" + std::to_string(part) + "\n";
        appendPart(text, part, part * kRows * kColumns, "");
    }
    return text;
}

// Counts only the calling thread's processor time. Work done on other threads does not show in it.
double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Best wall-clock and processor time of one run of `work`. The machine is
// shared, so the processor time of this thread (kernel time for page faults
// and reads included) is the steadier of the two.
struct Timing {
    // Starts far above any real run, so the first measure call always replaces it.
    double wall = 1e30;
    double processor = 1e30;

    // Records one run and keeps the smaller of it and the best so far for each clock. The
    // processor interval is taken inside the wall interval, so the wall time covers it.
    void measure(const std::function<void()>& work) {
        const auto start = std::chrono::steady_clock::now();
        const double startProcessor = threadSeconds();
        work();
        const double spentProcessor = threadSeconds() - startProcessor;
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        wall = std::min(wall, spent.count());
        processor = std::min(processor, spentProcessor);
    }
};

// Reads the VmRSS line of /proc/self/status, which the kernel gives in kilobytes. Returns -1 if
// the line is not there.
long residentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmRSS:")) {
            // Skips the six characters of "VmRSS:". atol passes over the spaces that follow and
            // stops at " kB".
            return std::atol(line.c_str() + 6);
        }
    }
    return -1;
}

// Loads a real character once into a fresh viewer and reports the time and the resident growth. A
// missing file only prints a note, so the rest of the benchmark still runs.
void measureDefaultCharacter(const fs::path& path) {
    if (!fs::exists(path)) {
        std::printf("%s: not there (not generated yet); skipped\n", path.c_str());
        return;
    }
    // Taken before the viewer is built, so the viewer's own memory is counted in the difference.
    const long before = residentKilobytes();
    plimbo::testing::TestViewer viewer;
    SilentMessageBox box;
    plimbo::DataFileReader reader;
    const auto start = std::chrono::steady_clock::now();
    // Only the load call is timed, not the viewer's construction.
    const bool loaded = plimbo::loadCharacterData(reader, path.string(), viewer, box);
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    // Taken while the viewer still holds the loaded model.
    const long after = residentKilobytes();
    std::size_t vertices = 0;
    for (const auto& mesh : viewer.model.meshes) {
        vertices += mesh->vertices.size();
    }
    std::printf(
        "%s: %s in %.1f ms, %zu meshes, %zu vertices, %zu joints; resident %ld kB (+%ld kB)\n",
        path.c_str(), loaded ? "loaded" : "FAILED", spent.count() * 1e3, viewer.model.meshes.size(),
        vertices, viewer.model.joints.size(), after, after - before);
}

}  // namespace

int main(int argc, char** argv) {
    // First, in a fresh process, so that its resident memory is its own.
    measureDefaultCharacter(argc > 1 ? fs::path(argv[1])
                                     : fs::path(PLIMBO_SOURCE_DIR) / "assets/default/data.glj");

    // The process id makes the folder name unique to this run, so runs at the same time do not
    // write over each other's files.
    const fs::path directory =
        fs::temp_directory_path() / ("plimbo-bench-load-" + std::to_string(::getpid()));
    fs::create_directories(directory);
    const fs::path data = directory / "big.glj";
    const fs::path obj = directory / "big.obj";
    {
        // The scrambled bytes live only inside this block, so they are freed before the timed
        // loads.
        const plimbo::ScrambleOutcome stored =
            plimbo::scrambleDataFile(characterText(), plimbo::DataFileMode::Scrambled);
        if (!stored.ok) {
            std::fprintf(stderr, "cannot scramble the generated character: %s\n",
                         stored.error.c_str());
            return 1;
        }
        // Each stream is a temporary and closes at the end of its statement, so the file is
        // complete before file_size reads it below.
        std::ofstream(data, std::ios::binary) << stored.bytes;
        std::ofstream(obj, std::ios::binary) << objText();
    }
    // Both counts come from the constants: 4 x 250 x 200 = 200,000 vertices and 4 x 249 x 199 x 2
    // = 396,408 faces.
    std::printf("generated: %d vertices, %d faces; %.1f MB data file, %.1f MB OBJ file\n",
                kParts * kRows * kColumns, kParts * (kRows - 1) * (kColumns - 1) * 2,
                fs::file_size(data) / 1e6, fs::file_size(obj) / 1e6);

    std::size_t ourVertices = 0;
    // Uses a new viewer, message box and reader on every run, so no run reuses state from the one
    // before. A failed load ends the process, because its time would mean nothing.
    const auto loadOurs = [&] {
        plimbo::testing::TestViewer viewer;
        SilentMessageBox box;
        plimbo::DataFileReader reader;
        if (!plimbo::loadCharacterData(reader, data.string(), viewer, box)) {
            std::fprintf(stderr, "load failed\n");
            std::exit(1);
        }
        // Reported next to the OBJ count as evidence that both loads read the same geometry.
        ourVertices = static_cast<std::size_t>(viewer.model.totalVertexCount);
    };
    std::size_t objVertices = 0;
    const auto loadObj = [&] {
        tinyobj::ObjReaderConfig config;
        // The faces are already triangles, and the OBJ text carries no vertex colors, so neither
        // option is needed.
        config.triangulate = false;
        config.vertex_color = false;
        tinyobj::ObjReader reader;
        if (!reader.ParseFromFile(obj.string(), config)) {
            std::fprintf(stderr, "tinyobjloader: %s\n", reader.Error().c_str());
            std::exit(1);
        }
        // Positions are stored flat as x, y, z, so three values make one vertex.
        objVertices = reader.GetAttrib().vertices.size() / 3;
    };
    // Alternated, so that a busy moment of the machine hits both alike.
    Timing ours;
    Timing theirs;
    // Each of the kRepeats rounds runs ours, then tinyobjloader, and each Timing keeps its best.
    for (int i = 0; i < kRepeats; ++i) {
        ours.measure(loadOurs);
        theirs.measure(loadObj);
    }
    std::printf(
        "loadCharacterData (scrambled, with finishing pass): %7.1f ms wall, %7.1f ms cpu, "
        "%zu vertices\n",
        ours.wall * 1e3, ours.processor * 1e3, ourVertices);
    std::printf(
        "tinyobjloader ParseFromFile (same geometry):        %7.1f ms wall, %7.1f ms cpu, "
        "%zu vertices\n",
        theirs.wall * 1e3, theirs.processor * 1e3, objVertices);
    // A ratio above 1 means our load took longer than tinyobjloader.
    std::printf("ratio ours / tinyobjloader: %.2f wall, %.2f cpu (best of %d alternating runs)\n",
                ours.wall / theirs.wall, ours.processor / theirs.processor, kRepeats);
    // Removes both generated files and their folder.
    fs::remove_all(directory);
    return 0;
}
