// plimbo-tga: decodes a TGA texture exactly as the program does (before the
// power-of-two scaling of the upload) and writes it as a PNG with the
// premultiplied alpha undone, so character authors can see what will show.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "render/PngWriter.h"
#include "render/StraightAlpha.h"
#include "render/TextureLookup.h"
#include "render/TgaReader.h"

namespace {

constexpr int kUsageError = 2;

constexpr const char* kUsage =
    "Usage: plimbo-tga INPUT.tga OUTPUT.png\n"
    "\n"
    "Decodes INPUT.tga the way Plimbo reads textures (image types 1, 2, 3, 9, 10\n"
    "and 11; colours premultiplied by alpha, as the program keeps them) and\n"
    "writes the picture to OUTPUT.png with straight alpha. Colours of partly\n"
    "transparent pixels come back as the program stores them, so they may be a\n"
    "little darker than in the original; fully transparent pixels are black.\n"
    "Grey images (types 3 and 11) of 8 bits are opaque grey; 16-bit grey images\n"
    "with 8 alpha bits are grey plus alpha. 16-bit pixels with no alpha bits\n"
    "read as 5-6-5 colour and 32-bit pixels with no alpha bits as opaque.\n"
    "\n"
    "Options:\n"
    "  -h, --help   show this text\n"
    "\n"
    "Exit status: 0 written, 1 the input could not be decoded or the output not\n"
    "written, 2 wrong arguments.\n";

int usageError(const char* why) {
    std::fprintf(stderr, "plimbo-tga: %s\n%s", why, kUsage);
    return kUsageError;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> files;
    bool optionsEnded = false;
    // Arguments are checked left to right, so -h or --help before "--" prints usage and exits 0
    // even if an unknown option follows it. After "--", every argument is taken as a file name,
    // including ones that start with '-'. A lone "-" is always a file name because of the size
    // check.
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (!optionsEnded && (argument == "-h" || argument == "--help")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
            // The temporary string lives until the end of the full expression, so its c_str
            // pointer stays valid for the whole usageError call.
            return usageError(("unknown option " + std::string(argument)).c_str());
        } else {
            files.emplace_back(argument);
        }
    }
    // Exactly two names are needed. One or three names give exit status 2, and no file is read.
    if (files.size() != 2) {
        return usageError("expected an input TGA file and an output PNG file");
    }
    const std::string& input = files[0];
    const std::string& output = files[1];

    const plimbo::TgaReadResult decoded = plimbo::readTga(input);
    // An empty image means the decode failed, and message holds the reason to print after the
    // input name.
    if (!decoded.image) {
        std::fprintf(stderr, "plimbo-tga: %s: %s\n", input.c_str(), decoded.message.c_str());
        return 1;
    }
    const plimbo::TextureImage& image = *decoded.image;
    // The decoded image keeps premultiplied colours, so it is converted to straight alpha in
    // top-down row order before it goes to the PNG writer.
    const std::vector<std::uint8_t> straight = plimbo::toStraightTopDownRgba(image);
    const plimbo::PngWriteResult written =
        plimbo::writePng(output, image.width, image.height, straight);
    if (!written.ok) {
        std::fprintf(stderr, "plimbo-tga: %s\n", written.message.c_str());
        return 1;
    }
    // These sizes only decide whether to print the scaling note. The PNG keeps the decoded width
    // and height.
    const std::int32_t uploadWidth = plimbo::powerOfTwoAtLeast(image.width);
    const std::int32_t uploadHeight = plimbo::powerOfTwoAtLeast(image.height);
    // The summary goes to stdout only after the PNG was written. Errors go to stderr.
    std::printf("%s: %d x %d", input.c_str(), image.width, image.height);
    if (uploadWidth != image.width || uploadHeight != image.height) {
        std::printf(" (scaled to %d x %d when uploaded)", uploadWidth, uploadHeight);
    }
    std::printf(" -> %s\n", output.c_str());
    return 0;
}
