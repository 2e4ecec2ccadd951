/*
 * Builds the default character and produces every output file as bytes in a name-to-contents map:
 * the data file as text and scrambled, the message table and XML, two TGA images, and one sound
 * per distinct action sound file. Textures are painted and embedded into the character before the
 * data file is written, because writeDataFile emits them inline. writeDefaultCharacter then writes
 * the map into a folder, each file in binary mode and truncated.
 */
#include "DefaultCharacterFiles.h"

#include <fstream>
#include <set>
#include <stdexcept>

#include "Character.h"
#include "CharacterTextures.h"
#include "DataFileWriter.h"
#include "MessageFiles.h"
#include "SoundSynth.h"
#include "TgaWriter.h"
#include "data/DataFileScrambler.h"

namespace plimbo::makedefault {

namespace {

// Multiplies the colour channels by alpha before quantising, then packs the bytes with red lowest
// and alpha highest. Example: (1, 0.5, 0, 0.5) becomes bytes 128, 64, 0, 128.
EmbeddedTexture embed(const std::string& name, const Image& image) {
    EmbeddedTexture texture;
    texture.name = name;
    texture.width = image.width;
    texture.height = image.height;
    for (const Rgba& p : image.pixels) {
        const double alpha = p[3];
        const std::uint32_t r = toByte(p[0] * alpha);
        const std::uint32_t g = toByte(p[1] * alpha);
        const std::uint32_t b = toByte(p[2] * alpha);
        const std::uint32_t a = toByte(alpha);
        texture.pixels.push_back(r | (g << 8) | (b << 16) | (a << 24));
    }
    return texture;
}

bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The extension picks the encoder: names ending in .mp3 get MP3, and all others get WAV, with its
// last flag set for names ending in z.
std::string soundFile(const std::string& name) {
    const Sound sound = synthesizeCue(name);
    // The idle cue comes every few seconds, so it stays very quiet.
    const double peak = name == "breath.wav" ? 0.12 : 0.5;
    const auto pcm = toPcm16(sound, peak);
    if (endsWith(name, ".mp3")) {
        return encodeMp3(pcm, sound.sampleRate);
    }
    return encodeWav(pcm, sound.sampleRate, endsWith(name, "z"));
}

}  // namespace

std::map<std::string, std::string> defaultCharacterFiles() {
    Character character = buildCharacter();
    character.textures.push_back(embed("lid_texture", paintLid()));
    character.textures.push_back(embed("scarf_texture", paintScarf()));

    std::map<std::string, std::string> files;
    const std::string text = writeDataFile(character);
    files["data.txt"] = text;
    // The scrambled copy is made from the same text; a failure throws, so no partial map is
    // returned.
    const ScrambleOutcome scrambled = scrambleDataFile(text, DataFileMode::Scrambled);
    if (!scrambled.ok) {
        throw std::runtime_error("cannot scramble the data file: " + scrambled.error);
    }
    files["data.glj"] = scrambled.bytes;
    files["data.glj.txt"] = messageTable(character);
    files["message.xml"] = messageXml(character);
    files["face.tga"] = encodeTgaRle32(paintFace());
    files["plate.tga"] = encodeTga24TopDown(paintPlate());
    // A set, so a sound shared by several actions is synthesised only once.
    std::set<std::string> sounds;
    for (const auto& action : character.actions) {
        sounds.insert(action.soundFile);
    }
    for (const auto& name : sounds) {
        files[name] = soundFile(name);
    }
    return files;
}

// Files are written in the map's name order. A failed write throws at that file, and files already
// written stay in place.
void writeDefaultCharacter(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    for (const auto& [name, contents] : defaultCharacterFiles()) {
        std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
        out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
        if (!out) {
            throw std::runtime_error("cannot write " + (folder / name).string());
        }
    }
}

}  // namespace plimbo::makedefault
