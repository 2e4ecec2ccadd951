// Checks that the default character in assets/default/ holds together: its
// actions, sounds, pick proxies, skin weights, blend shape, textures,
// equipment, camera framing and message files refer to things that exist and
// lie where the viewer expects them.
#include <expat.h>
#include <gtest/gtest.h>
#include <iconv.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "DataFileText.h"
#include "data/DataFileScrambler.h"
#include "render/TgaReader.h"
#include "sound/Descramble.h"
#include "support/ReadFile.h"

namespace {

namespace fs = std::filesystem;
using plimbo::assets::CharacterText;
using plimbo::assets::CurveText;

// Every file the checks read comes from the source tree's copy of the default character, so the
// tests do not depend on the working directory.
const fs::path kFolder = fs::path(PLIMBO_SOURCE_DIR) / "assets" / "default";

using plimbo::testing::readFile;

// Reads the i-th word of a global line as a number. A missing word gives -1, and a non-numeric one
// gives 0 through atoi: {"240", "320"} with i = 2 gives -1.
int integer(const std::vector<std::string>& values, std::size_t i) {
    return i < values.size() ? std::atoi(values[i].c_str()) : -1;
}

// Reads and parses data.txt once for the whole suite. Every test reads the shared text_ and
// character_, and none changes them.
class DefaultCharacter : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The raw text is kept beside the parsed form because some checks look at line order and
        // exact lines, which the parsed structures do not keep.
        text_ = new std::string(readFile(kFolder / "data.txt"));
        character_ = new CharacterText(plimbo::assets::readCharacterText(*text_));
    }
    static void TearDownTestSuite() {
        // Deletes in the reverse order of creation, so character_ goes before the text it was read
        // from.
        delete character_;
        delete text_;
    }
    const CharacterText& c() const { return *character_; }
    // globals.at throws when there is no "time:" line. The first word of that line is the first
    // frame of the timeline and the second word is the last.
    int firstFrame() const { return integer(c().globals.at("time:"), 0); }
    int lastFrame() const { return integer(c().globals.at("time:"), 1); }

    static std::string* text_;
    static CharacterText* character_;
};
std::string* DefaultCharacter::text_ = nullptr;
CharacterText* DefaultCharacter::character_ = nullptr;

TEST_F(DefaultCharacter, ReadsAsTheFormatIntends) {
    // The message after << is built only when the check fails, which is when problems has an entry
    // to show.
    EXPECT_TRUE(c().problems.empty()) << c().problems.front();
    ASSERT_EQ(c().globals.count("time:"), 1u);
    // The words are compared as text, so "240.0" would fail even though it names the same width.
    EXPECT_EQ(c().globals.at("windowsize:"), (std::vector<std::string>{"240", "320"}));
    EXPECT_EQ(c().globals.at("startupmode:").size(), 2u);
    EXPECT_EQ(c().globals.at("randomAction:").size(), 3u);
    EXPECT_EQ(c().globals.at("randomMessage:").size(), 2u);
    // "time:" sets the range curves are baked over, so it must come first.
    EXPECT_LT(text_->find("time:"), text_->find("\nmesh "));
}

// The shipped data.glj must unscramble to exactly the bytes of data.txt. That makes the plain text
// checked by every other test the same content the program loads.
TEST_F(DefaultCharacter, ScrambledFileDecodesToThePlainText) {
    const auto decoded =
        plimbo::unscrambleDataFile(readFile(kFolder / "data.glj"), plimbo::DataFileMode::Scrambled);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_TRUE(decoded.bytes == *text_);
}

TEST_F(DefaultCharacter, ActionsLieInsideTheTimeline) {
    std::set<int> numbers;
    for (const auto& a : c().actions) {
        SCOPED_TRACE(a.name);
        EXPECT_GE(a.start, firstFrame());
        EXPECT_LT(a.start, a.end);
        EXPECT_LE(a.end, lastFrame());
        EXPECT_TRUE(a.number >= 0 && a.number <= 999);
        // insert(...).second is false on a repeat, which catches two actions sharing one number.
        EXPECT_TRUE(numbers.insert(a.number).second) << "number used twice";
        bool camera = false;
        // An action's camera must match the name of some camera section. An empty camera name only
        // matches a camera that also has an empty name.
        for (const auto& cam : c().cameras) {
            camera = camera || cam.name == a.camera;
        }
        EXPECT_TRUE(camera) << "camera " << a.camera;
    }
    // Actions 0, 98 and 99 are required whatever randomMax is.
    for (int required : {0, 98, 99}) {
        EXPECT_EQ(numbers.count(required), 1u) << "action " << required;
    }
    // The random actions are 1 to randomMax; all of them must exist.
    const int randomMax = integer(c().globals.at("randomAction:"), 0);
    // The first word of "randomAction:" is the highest random action number, and every number from
    // 1 up to it must be defined.
    EXPECT_GE(randomMax, 6);
    for (int n = 1; n <= randomMax; ++n) {
        EXPECT_EQ(numbers.count(n), 1u) << "random action " << n;
    }
    // Stretches do not overlap, so no action shows another's frames.
    std::vector<std::pair<int, int>> spans;
    for (const auto& a : c().actions) {
        spans.push_back({a.start, a.end});
    }
    // Spans are sorted by start and then by end. Each end must be strictly below the next start,
    // so (10, 20) followed by (20, 30) fails because the two share frame 20.
    std::sort(spans.begin(), spans.end());
    for (std::size_t i = 1; i < spans.size(); ++i) {
        EXPECT_LT(spans[i - 1].second, spans[i].first);
    }
}

// Angles in radians compared as poses: a whole turn is no change.
bool samePose(const std::string& channel, double a, double b) {
    // For channels whose name starts with "rotate", the difference is folded into [0, π], so a
    // whole turn compares as equal: 6.28320 against 0 leaves about 0.00002, which is under 1e-4.
    // Other channels compare plainly.
    double d = std::fabs(a - b);
    if (channel.rfind("rotate", 0) == 0) {
        d = std::fmod(d, 2.0 * 3.14159265358979);
        d = std::min(d, 2.0 * 3.14159265358979 - d);
    }
    return d < 1e-4;
}

// A joint curve's value at the first frame counts as the bind pose. Every action must start on it
// and close on it, for every joint channel.
TEST_F(DefaultCharacter, EveryStretchStartsAndEndsInTheBindPose) {
    for (const auto& joint : c().joints) {
        for (const auto& [channel, curve] : joint.curves) {
            const double rest = curve.at(firstFrame());
            for (const auto& a : c().actions) {
                SCOPED_TRACE(joint.name + " " + channel + " in " + a.name);
                EXPECT_TRUE(samePose(channel, curve.at(a.start), rest));
                // The idle loop closes one frame after its end, where the next
                // loop's first frame would be.
                const int closing = a.flag != 0 ? a.end + 1 : a.end;
                // A flagged action such as frames 1 to 40 is checked at frame 41. CurveText::at
                // interpolates linearly between keys, so frame 41 does not need a key of its own.
                EXPECT_TRUE(samePose(channel, curve.at(closing), rest));
            }
        }
    }
}

// Each action needs a sound file of more than 64 bytes. Across all actions the extensions must be
// exactly .wav, .waz and .mp3.
TEST_F(DefaultCharacter, SoundFilesExistInEveryFormat) {
    std::set<std::string> kinds;
    for (const auto& a : c().actions) {
        SCOPED_TRACE(a.sound);
        ASSERT_FALSE(a.sound.empty()) << a.name << " has no sound";
        const std::string bytes = readFile(kFolder / a.sound);
        ASSERT_GT(bytes.size(), 64u);
        // The last four characters are taken as the extension, which assumes a dot followed by
        // three letters.
        const std::string extension = a.sound.substr(a.sound.size() - 4);
        kinds.insert(extension);
        if (extension == ".mp3") {
            const auto b = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
            // These are MPEG audio frame header fields. Eleven sync bits give 0xFF and then at
            // least 0xE0. Bits 4-3 of the second byte are the version, where 3 is MPEG-1 and 2 is
            // MPEG-2. Bits 2-1 equal to 1 mean Layer III. Bits 3-2 of the third byte are the
            // sample-rate index, and 3 there is reserved.
            EXPECT_EQ(b(0), 0xFF);
            EXPECT_GE(b(1), 0xE0);
            const int version = (b(1) >> 3) & 3;
            EXPECT_TRUE(version == 3 || version == 2);
            EXPECT_EQ((b(1) >> 1) & 3, 1) << "layer III";
            EXPECT_NE((b(2) >> 2) & 3, 3) << "reserved sample rate";
            continue;
        }
        // These are the fixed offsets of a canonical 44-byte WAV header: fmt chunk size 16 at byte
        // 16, format tag 1 at byte 20, and the data chunk at byte 36. The samples therefore start
        // at byte 44, and a file with extra chunks before data fails.
        ASSERT_EQ(bytes.substr(0, 4), "RIFF");
        ASSERT_EQ(bytes.substr(8, 8), "WAVEfmt ");
        EXPECT_EQ(bytes[16], 16);
        EXPECT_EQ(bytes[20], 1) << "PCM";
        ASSERT_EQ(bytes.substr(36, 4), "data");
        std::string samples = bytes.substr(44);
        // Samples are 16-bit, so the data length must be even.
        EXPECT_EQ(samples.size() % 2, 0u);
        // Synthesised cues change smoothly from sample to sample; scrambled
        // samples only do so once the loader's XOR has been undone.
        auto roughness = [](const std::string& s) {
            // Returns the mean absolute step between neighbouring little-endian 16-bit samples,
            // taken over at most the first 4096 bytes. Smooth audio gives a small mean and
            // noise-like bytes a large one.
            double sum = 0.0;
            int count = 0;
            auto sample = [&](std::size_t i) {
                return static_cast<std::int16_t>(static_cast<unsigned char>(s[i]) |
                                                 (static_cast<unsigned char>(s[i + 1]) << 8));
            };
            // The bound i + 3 < size keeps both bytes of sample(i + 2) inside the string.
            for (std::size_t i = 0; i + 3 < s.size() && i < 4096; i += 2, ++count) {
                // The two int16 values are promoted to int before subtracting, so 32767 minus
                // -32768 does not wrap.
                sum += std::abs(sample(i + 2) - sample(i));
            }
            return sum / count;
        };
        // A .waz file must look rough before descrambling, with a mean step above 6000, and smooth
        // afterwards. descramble works in place on the copy in samples. A .wav file only meets the
        // smoothness bound.
        if (extension == ".waz") {
            EXPECT_GT(roughness(samples), 6000.0);
            plimbo::descramble(reinterpret_cast<std::uint8_t*>(samples.data()), samples.size());
        }
        EXPECT_LT(roughness(samples), 3000.0);
    }
    EXPECT_EQ(kinds, (std::set<std::string>{".wav", ".waz", ".mp3"}));
}

TEST_F(DefaultCharacter, PickProxiesNameActionsAndBendableJoints) {
    int proxies = 0;
    for (const auto& mesh : c().meshes) {
        if (mesh.picking.empty()) {
            continue;
        }
        SCOPED_TRACE(mesh.name);
        if (mesh.picking == "none") {
            // Hidden equipment is drawn in the pick pass; it must not react.
            EXPECT_EQ(c().action(mesh.picking), nullptr);
            continue;
        }
        ++proxies;
        EXPECT_NE(c().action(mesh.picking), nullptr) << "no action " << mesh.picking;
        // A proxy's picking name must name both an action and a joint. That joint needs at least
        // one axis whose min and max rotation limits differ.
        const auto* joint = c().joint(mesh.picking);
        ASSERT_NE(joint, nullptr) << "no joint to drag named " << mesh.picking;
        bool bendable = false;
        for (const char* axis : {"x", "y", "z"}) {
            const std::string low = std::string("limit-rotate-min-") + axis + ":";
            const std::string high = std::string("limit-rotate-max-") + axis + ":";
            // An axis counts only when it has a min limit. at(high) then expects the matching max
            // limit to be present as well.
            if (joint->limits.count(low) && joint->limits.at(low) != joint->limits.at(high)) {
                bendable = true;
            }
        }
        EXPECT_TRUE(bendable);
        // Every proxy is expected to carry an edge level of exactly 0.
        EXPECT_EQ(mesh.edgeLevel, 0.0);
    }
    EXPECT_GE(proxies, 4);
}

TEST_F(DefaultCharacter, FacesAndSkinWeightsReferToWhatExists) {
    int vertices = 0;
    std::set<std::string> skinned;
    for (const auto& mesh : c().meshes) {
        SCOPED_TRACE(mesh.name);
        vertices += mesh.vertexCount;
        // Vertex colours are either absent or given one per vertex.
        EXPECT_TRUE(mesh.colorCount == 0 || mesh.colorCount == mesh.vertexCount);
        for (const auto& face : mesh.faces) {
            ASSERT_GE(face.size(), 3u);
            for (const auto& corner : face) {
                // Face corners count from 1 and must reach a real vertex and a real normal.
                EXPECT_TRUE(corner[0] >= 1 && corner[0] <= mesh.vertexCount);
                // A uv index of 0 means no uv for that corner, so only the upper bound is checked.
                EXPECT_TRUE(corner[1] == 0 || corner[1] <= mesh.uvCount);
                EXPECT_TRUE(corner[2] >= 1 && corner[2] <= mesh.normalCount);
            }
        }
        if (!mesh.texture.empty()) {
            EXPECT_GT(mesh.uvCount, 0);
        }
    }
    // A few thousand vertices keep loading and drawing quick.
    EXPECT_LT(vertices, 8000);
    for (const auto& skin : c().skins) {
        SCOPED_TRACE(skin.target);
        const auto* mesh = c().mesh(skin.target);
        ASSERT_NE(mesh, nullptr);
        // A second skin section for the same mesh fails here.
        EXPECT_TRUE(skinned.insert(skin.target).second);
        for (const auto& joint : skin.joints) {
            EXPECT_NE(c().joint(joint), nullptr) << joint;
        }
        std::set<int> weighted;
        for (const auto& [vertex, weights] : skin.weights) {
            // Skin weights index vertices from 0, unlike face corners, which count from 1.
            EXPECT_TRUE(vertex >= 0 && vertex < mesh->vertexCount);
            weighted.insert(vertex);
            EXPECT_LE(weights.size(), skin.joints.size());
            double sum = 0.0;
            for (double w : weights) {
                EXPECT_GE(w, 0.0);
                sum += w;
            }
            // Each vertex's weights must be non-negative and sum to 1. For example, 0.25 and 0.75
            // pass, while 0.3 and 0.6 fail.
            EXPECT_NEAR(sum, 1.0, 1e-9);
        }
        // With the range check above, a set that reaches vertexCount entries means every vertex
        // from 0 to vertexCount - 1 has weights.
        EXPECT_EQ(static_cast<int>(weighted.size()), mesh->vertexCount);
    }
    // Everything but the bounding box moves with the skeleton.
    for (const auto& mesh : c().meshes) {
        // BBX is the only mesh allowed to have no skin.
        EXPECT_TRUE(mesh.name == "BBX" || skinned.count(mesh.name)) << mesh.name;
    }
}

TEST_F(DefaultCharacter, SkeletonHasParentsFirstAndOffsets) {
    EXPECT_GE(c().joints.size(), 10u);
    std::set<std::string> seen;
    for (const auto& joint : c().joints) {
        SCOPED_TRACE(joint.name);
        // seen holds only the joints listed earlier in the file, so a parent that appears after
        // its child fails.
        EXPECT_TRUE(joint.parent.empty() || seen.count(joint.parent)) << "parent " << joint.parent;
        seen.insert(joint.name);
        for (const char* channel : {"translateX:", "translateY:", "translateZ:"}) {
            // Every joint must have all three translation curves, even constant ones.
            EXPECT_EQ(joint.curves.count(channel), 1u) << channel;
        }
    }
}

TEST_F(DefaultCharacter, BlendTargetsMatchTheirBaseAndAreNeverDrawn) {
    ASSERT_FALSE(c().blends.empty());
    for (const auto& blend : c().blends) {
        const auto* base = c().mesh(blend.base);
        ASSERT_NE(base, nullptr);
        // Targets and weight curves pair up by index.
        ASSERT_EQ(blend.targets.size(), blend.weights.size());
        for (std::size_t i = 0; i < blend.targets.size(); ++i) {
            const auto* target = c().mesh(blend.targets[i]);
            ASSERT_NE(target, nullptr);
            // A target must have the same vertex count as its base.
            EXPECT_EQ(target->vertexCount, base->vertexCount);
            // Skipped in both passes only by a visibility of exactly 0.
            ASSERT_EQ(target->curves.count("visibility:"), 1u);
            // Every visibility key of a target must be exactly 0, not merely small.
            for (double v : target->curves.at("visibility:").values) {
                EXPECT_EQ(v, 0.0);
            }
            EXPECT_TRUE(target->picking.empty());
            ASSERT_FALSE(blend.weights[i].values.empty());
            for (double w : blend.weights[i].values) {
                // Weight keys must lie between 0 and 1 inclusive.
                EXPECT_TRUE(w >= 0.0 && w <= 1.0);
            }
        }
    }
}

bool powerOfTwo(int n) {
    // n & (n - 1) clears the lowest set bit, so the result is zero only when one bit is set. For
    // example, 256 & 255 = 0, while 240 & 239 = 224.
    return n > 0 && (n & (n - 1)) == 0;
}

// A mesh's texture is looked up first as a file in the character's folder and otherwise among the
// embedded textures by name. The test needs at least one of each, plus one size that is not a
// power of two.
TEST_F(DefaultCharacter, TexturesComeFromFilesAndFromTheDataFile) {
    int files = 0;
    int embedded = 0;
    bool scaled = false;
    for (const auto& t : c().textures) {
        // Converting to size_t before multiplying keeps a large width times height from
        // overflowing int.
        EXPECT_EQ(t.values, static_cast<std::size_t>(t.width) * t.height) << t.name;
    }
    for (const auto& mesh : c().meshes) {
        if (mesh.texture.empty()) {
            continue;
        }
        SCOPED_TRACE(mesh.texture);
        if (fs::exists(kFolder / mesh.texture)) {
            const auto tga = plimbo::readTga((kFolder / mesh.texture).string());
            ASSERT_TRUE(tga.image.has_value()) << tga.message;
            // The size checked is the one read from the TGA header, not anything written in
            // data.txt.
            scaled = scaled || !powerOfTwo(tga.image->width) || !powerOfTwo(tga.image->height);
            ++files;
            continue;
        }
        bool found = false;
        for (const auto& t : c().textures) {
            if (t.name == mesh.texture) {
                found = true;
                scaled = scaled || !powerOfTwo(t.width) || !powerOfTwo(t.height);
            }
        }
        EXPECT_TRUE(found) << "neither a file nor embedded";
        ++embedded;
    }
    EXPECT_GT(files, 0);
    EXPECT_GT(embedded, 0);
    EXPECT_TRUE(scaled) << "no texture needs scaling to a power of two";
}

TEST_F(DefaultCharacter, EquipmentShowsTheThreeRulesWithRealMeshes) {
    std::set<std::string> rules;
    std::set<std::string> equipmentMeshes;
    for (const auto& category : c().categories) {
        SCOPED_TRACE(category.name);
        // The rules seen across all categories must be exactly single, multi and exclusive.
        rules.insert(category.rule);
        EXPECT_GE(category.items.size(), 2u);
        std::set<std::string> names;
        for (const auto& item : category.items) {
            names.insert(item.name);
            for (const auto& mesh : item.meshes) {
                EXPECT_NE(c().mesh(mesh), nullptr) << item.name << ": " << mesh;
                equipmentMeshes.insert(mesh);
            }
        }
        for (const auto& selected : category.defaults) {
            // Each default selection must name an item of its own category.
            EXPECT_EQ(names.count(selected), 1u) << selected;
        }
    }
    EXPECT_EQ(rules, (std::set<std::string>{"single", "multi", "exclusive"}));
    for (const auto& mesh : equipmentMeshes) {
        // Every mesh named by an equipment item must have the picking name "none". The pick-proxy
        // test checks that "none" names no action.
        EXPECT_EQ(c().mesh(mesh)->picking, "none") << mesh;
    }
}

TEST_F(DefaultCharacter, CameraFramesEveryPoseInTheWindow) {
    ASSERT_FALSE(c().cameras.empty());
    const auto& camera = c().cameras.front();
    EXPECT_EQ(camera.name, "persp");
    EXPECT_GE(c().lights.size(), 2u);
    const auto* box = c().mesh("BBX");
    ASSERT_NE(box, nullptr);
    // The box corners, read again from the text.
    std::vector<std::array<double, 3>> corners;
    // Finds the box by its exact section header, including the parent "World".
    const std::string marker = "mesh BBX World\n";
    std::istringstream in(text_->substr(text_->find(marker) + marker.size()));
    // Takes the consecutive lines starting with "  v " that follow the header and stops at the
    // first other line.
    for (std::string line; std::getline(in, line) && line.rfind("  v ", 0) == 0;) {
        std::istringstream values(line.substr(4));
        std::array<double, 3> p{};
        values >> p[0] >> p[1] >> p[2];
        corners.push_back(p);
    }
    ASSERT_EQ(corners.size(), 8u);
    const double width = integer(c().globals.at("windowsize:"), 0);
    const double height = integer(c().globals.at("windowsize:"), 1);
    // The camera is placed as it is at frame 1.
    const double tx = camera.curves.at("translateX:").at(1);
    const double ty = camera.curves.at("translateY:").at(1);
    const double tz = camera.curves.at("translateZ:").at(1);
    const double rx = camera.curves.at("rotateX:").at(1);  // radians
    EXPECT_EQ(camera.curves.at("rotateY:").at(1), 0.0);
    EXPECT_EQ(camera.curves.at("rotateZ:").at(1), 0.0);
    // f is the cotangent of half the vertical field of view, which is given in degrees. For 54,
    // tan(27°) ≈ 0.5095, so f ≈ 1.963.
    const double f = 1.0 / std::tan(camera.verticalFieldOfView * 3.14159265358979 / 360.0);
    const double aspect = width / height;
    for (const auto& p : corners) {
        // Eye space: the camera's inverse rotation about x after its translation.
        const double x = p[0] - tx;
        const double y = p[1] - ty;
        const double z = p[2] - tz;
        // Rotates the eye-relative point by -rx about the x axis. x is unaffected because rotateY
        // and rotateZ are 0.
        const double ey = y * std::cos(-rx) - z * std::sin(-rx);
        const double ez = y * std::sin(-rx) + z * std::cos(-rx);
        // The camera looks along -z, so each corner must be more than one unit in front of it.
        ASSERT_LT(ez, -1.0) << "corner behind the near plane";
        // Perspective divide, then mapping from -1..1 to pixels. With aspect 240 / 320 = 0.75, a
        // corner at x = 0.5 and ez = -5 gives 1.963 / 0.75 * 0.1 ≈ 0.262 and a column of (0.131 +
        // 0.5) * 240 ≈ 151.4. Rows are flipped because y points up.
        const double column = (f / aspect * x / -ez * 0.5 + 0.5) * width;
        const double row = (0.5 - f * ey / -ez * 0.5) * height;
        // Every corner must stay at least two pixels inside the window.
        EXPECT_TRUE(column >= 2.0 && column <= width - 2.0) << column;
        EXPECT_TRUE(row >= 2.0 && row <= height - 2.0) << row;
    }
}

// Code page 932 to UTF-8, or empty with ok = false.
std::string fromCp932(const std::string& bytes, bool& ok) {
    iconv_t converter = iconv_open("UTF-8", "CP932");
    std::string input = bytes;
    // A CP932 character becomes at most three UTF-8 bytes, and that includes single-byte
    // half-width katakana, so three times the input length plus 16 bytes is enough.
    std::string output(input.size() * 3 + 16, '\0');
    char* in = input.data();
    std::size_t inLeft = input.size();
    char* out = output.data();
    std::size_t outLeft = output.size();
    // iconv returns (size_t)-1 on an invalid or incomplete sequence. What was converted up to that
    // point stays in output.
    ok = iconv(converter, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(converter);
    // Trims the buffer to the bytes actually written.
    output.resize(output.size() - outLeft);
    return output;
}

TEST_F(DefaultCharacter, MessageTableNamesDefinedActionsAndHours) {
    const std::string table = readFile(kFolder / "data.glj.txt");
    bool ok = false;
    // Only the success flag is used; the converted text is discarded.
    fromCp932(table, ok);
    EXPECT_TRUE(ok) << "not code page 932 text";
    std::istringstream lines(table);
    int greetings = 0;
    std::set<std::string> hourKinds;
    bool clock = false;
    for (std::string line; std::getline(lines, line);) {
        // Uses the same filter as the table reader: lines starting with a digit or "-".
        if (line.empty() ||
            !(std::isdigit(static_cast<unsigned char>(line[0])) || line[0] == '-')) {
            continue;
        }
        SCOPED_TRACE(line);
        std::istringstream columns(line);
        std::string action, seconds, hour;
        // Columns are the action number or "-", the display seconds, and an hour or "*".
        columns >> action >> seconds >> hour;
        if (action == "-") {
            ++greetings;
        } else {
            bool defined = false;
            for (const auto& a : c().actions) {
                // The action column is compared as decimal text, so "07" does not match action 7.
                defined = defined || std::to_string(a.number) == action;
            }
            EXPECT_TRUE(defined) << "no action " << action;
        }
        EXPECT_GT(std::atoi(seconds.c_str()), 0);
        if (hour != "*") {
            const int h = std::atoi(hour.c_str());
            ASSERT_TRUE(h >= 0 && h <= 23);
            // Hours 5-10 count as morning, 11-14 as lunch, and 20-23 or 0-3 as night. Anything
            // else, such as 4 or 17, is other.
            hourKinds.insert(h >= 5 && h <= 10    ? "morning"
                             : h >= 11 && h <= 14 ? "lunch"
                             : h >= 20 || h <= 3  ? "night"
                                                  : "other");
        }
        // At least one line must contain both the HH and MM placeholders.
        clock =
            clock || (line.find("HH") != std::string::npos && line.find("MM") != std::string::npos);
        // Every counted line must be shorter than 511 bytes.
        EXPECT_LT(line.size(), 511u);
    }
    EXPECT_EQ(greetings, 1);
    EXPECT_TRUE(hourKinds.count("morning") && hourKinds.count("lunch") && hourKinds.count("night"));
    EXPECT_TRUE(clock);
}

// The parts of "message.xml" the checks read, as a small tree.
struct Node {
    // The root Node made by parseXml has no name and holds the document element as its only child.
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string text;
    std::vector<std::unique_ptr<Node>> children;
    // On an end tag, parsing climbs back up through this pointer.
    Node* parent = nullptr;

    const std::string* attribute(const std::string& key) const {
        for (const auto& [k, v] : attributes) {
            if (k == key) {
                return &v;
            }
        }
        return nullptr;
    }
};

// current is handed to expat by address. Start tags append a child and step into it, end tags step
// back to the parent, and character data, including whitespace between children, is appended to
// whichever node is open. On a parse error, error is set and the partial tree is still returned.
std::unique_ptr<Node> parseXml(const std::string& document, std::string& error) {
    auto root = std::make_unique<Node>();
    Node* current = root.get();
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &current);
    // Capture-free lambdas convert to the plain function pointers that expat's C callbacks need.
    XML_SetElementHandler(
        parser,
        [](void* data, const XML_Char* name, const XML_Char** attributes) {
            Node*& current = *static_cast<Node**>(data);
            auto node = std::make_unique<Node>();
            node->name = name;
            node->parent = current;
            // expat passes attributes as alternating names and values, ending with a null name.
            for (int i = 0; attributes[i] != nullptr; i += 2) {
                node->attributes.push_back({attributes[i], attributes[i + 1]});
            }
            current->children.push_back(std::move(node));
            current = current->children.back().get();
        },
        [](void* data, const XML_Char*) {
            Node*& current = *static_cast<Node**>(data);
            current = current->parent;
        });
    XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* s, int length) {
        (*static_cast<Node**>(data))->text.append(s, static_cast<std::size_t>(length));
    });
    // The final flag 1 parses the whole document in one call.
    if (XML_Parse(parser, document.data(), static_cast<int>(document.size()), 1) ==
        XML_STATUS_ERROR) {
        error = XML_ErrorString(XML_GetErrorCode(parser));
    }
    XML_ParserFree(parser);
    return root;
}

TEST_F(DefaultCharacter, MessageXmlSequencesFitTheCharacter) {
    std::string error;
    const auto root = parseXml(readFile(kFolder / "message.xml"), error);
    ASSERT_TRUE(error.empty()) << error;
    // The document must have exactly one top element.
    ASSERT_EQ(root->children.size(), 1u);
    const Node& plimbo = *root->children.front();
    EXPECT_EQ(plimbo.name, "plimbo");
    std::set<std::string> names;
    int picks = 0;
    int randomSlots = 0;
    const Node* randomActions = nullptr;
    for (const auto& child : plimbo.children) {
        if (child->name == "randomaction") {
            randomActions = child.get();
            continue;
        }
        // Any child other than randomaction must be a sequence.
        ASSERT_EQ(child->name, "sequence");
        const std::string* start = child->attribute("start");
        const std::string* end = child->attribute("end");
        ASSERT_TRUE(start && end);
        EXPECT_GE(std::atoi(start->c_str()), firstFrame());
        EXPECT_LT(std::atoi(start->c_str()), std::atoi(end->c_str()));
        EXPECT_LE(std::atoi(end->c_str()), lastFrame());
        if (const std::string* pick = child->attribute("pick")) {
            ++picks;
            // The pick sequence plays when that proxy mesh is clicked.
            const auto* mesh = c().mesh(*pick);
            ASSERT_NE(mesh, nullptr) << *pick;
            EXPECT_FALSE(mesh->picking.empty());
        }
        if (const std::string* name = child->attribute("name")) {
            names.insert(*name);
        }
        ASSERT_FALSE(child->children.empty());
        for (const auto& message : child->children) {
            if (message->name == "random") {
                ++randomSlots;
                // A random slot must offer at least two candidates, and each needs text.
                ASSERT_GE(message->children.size(), 2u);
                for (const auto& candidate : message->children) {
                    EXPECT_FALSE(candidate->text.empty());
                }
            } else {
                EXPECT_FALSE(message->text.empty());
            }
        }
    }
    EXPECT_GE(picks, 1);
    EXPECT_GE(names.size(), 2u);
    EXPECT_GE(randomSlots, 2);
    ASSERT_NE(randomActions, nullptr);
    int fallThrough = 0;
    std::set<std::string> chosen;
    for (const auto& entry : randomActions->children) {
        const std::string* name = entry->attribute("name");
        ASSERT_NE(name, nullptr);
        if (names.count(*name)) {
            chosen.insert(*name);
        } else {
            ++fallThrough;  // names no sequence: the idle chain runs instead
        }
    }
    // Every named sequence must be reachable from randomaction.
    EXPECT_EQ(chosen, names) << "a named sequence that random actions never choose";
    // Entries that name no sequence must outnumber the named ones.
    EXPECT_GT(fallThrough, static_cast<int>(chosen.size())) << "chats would crowd out the actions";
}

}  // namespace
