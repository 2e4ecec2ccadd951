// plimbo-sound: a tool for character authors. "scramble" prepares a PCM WAV
// file for a name ending in "z"; "decode" turns a sound name into the PCM WAV
// file the program would play, through the program's own loading path.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>

#include "sound/Descramble.h"
#include "sound/RiffWave.h"
#include "sound/SoundDecoder.h"
#include "sound/SoundFile.h"
#include "sound/WaveFileWriter.h"

namespace {

// Printed to stdout for --help and to stderr for any argument list that matches no command.
constexpr const char* kUsage =
    "usage: plimbo-sound scramble IN.wav OUT.waz\n"
    "       plimbo-sound decode NAME OUT.wav\n"
    "       plimbo-sound --help\n"
    "\n"
    "scramble  XORs the sample bytes of the PCM WAV file IN.wav with the key the\n"
    "          program descrambles with, leaving every header byte as it is, and\n"
    "          writes OUT.waz. Name the result with a last letter 'z' in the data\n"
    "          file so that it is descrambled when it loads.\n"
    "decode    loads NAME exactly as the program does (WAV in any format it\n"
    "          decodes, MP3, a missing .wav replaced by its .mp3 twin, names\n"
    "          ending in 'z' descrambled) and writes the PCM it would play to\n"
    "          OUT.wav.\n";

// Returns 1 so callers can pass it straight back as the exit code.
int fail(const std::string& message) {
    std::fprintf(stderr, "plimbo-sound: %s\n", message.c_str());
    return 1;
}

// Truncates any existing file. The stream state checked after close reflects failures to open,
// write or close.
bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

int scramble(const std::string& input, const std::string& output) {
    std::string error;
    // The file as given: no ".mp3" twin stands in for the WAV to scramble.
    std::optional<std::vector<std::uint8_t>> bytes = plimbo::readRegularFile(input, error);
    if (!bytes) {
        return fail(error);
    }
    const std::optional<plimbo::RiffWave> wave = plimbo::parseRiffWave(*bytes, error);
    if (!wave) {
        return fail(input + ": " + error);
    }
    // Only PCM data is scrambled. Other format tags are refused before anything is written.
    if (wave->format.formatTag != plimbo::kWaveFormatPcm) {
        return fail(input + ": only PCM files can be scrambled (format tag " +
                    std::to_string(wave->format.formatTag) + ")");
    }
    // XORs only the data chunk's bytes, from its offset, in place. The whole file is then written,
    // so headers and any other chunks stay byte for byte the same. Applying the same XOR again
    // restores the original.
    plimbo::descramble(bytes->data() + wave->dataOffset, wave->data.size());
    if (!writeFile(output, *bytes)) {
        return fail("cannot write " + output);
    }
    return 0;
}

int decode(const std::string& name, const std::string& output) {
    // Uses the program's own decoder, so the same name resolution and descrambling apply.
    const plimbo::SoundDecodeResult result = plimbo::decodeSoundFile(name);
    if (!result) {
        return fail(name + ": " + result.error);
    }
    const plimbo::PcmSound& sound = *result.sound;
    if (!writeFile(output, plimbo::encodePcmWave(sound.format, sound.bytes))) {
        return fail("cannot write " + output);
    }
    // The frame count is the byte count divided by the bytes per frame. For 2 channels at 16 bits,
    // that is 4 bytes per frame.
    std::printf("%s: %u channel(s), %u Hz, %u bits, %zu frames\n", name.c_str(),
                unsigned{sound.format.channels}, unsigned{sound.format.samplesPerSecond},
                unsigned{sound.format.bitsPerSample},
                sound.bytes.size() / sound.format.frameBytes());
    return 0;
}

}  // namespace

// Exits with 0 for help and 2 for unrecognised arguments. Otherwise the subcommand's result
// becomes the exit code.
int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "scramble") == 0) {
        return scramble(argv[2], argv[3]);
    }
    if (argc == 4 && std::strcmp(argv[1], "decode") == 0) {
        return decode(argv[2], argv[3]);
    }
    std::fputs(kUsage, stderr);
    return 2;
}
