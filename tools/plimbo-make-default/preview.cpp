// plimbo-default-preview: draws the default character at a frame into a PPM
// picture with a software stand-in for the viewer's renderer, to look at
// poses, framing and equipment without the program.
#include <cstdio>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>

#include "Character.h"
#include "CharacterTextures.h"
#include "DefaultCharacterFiles.h"
#include "PreviewRenderer.h"

using namespace plimbo::makedefault;

// Arguments are OUT FRAME, then optional SCALE, SHOWN and YAW. Fewer than two exits with 2. A
// non-numeric FRAME, SCALE or YAW makes stoi or stod throw, which the catch reports with exit 1.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: plimbo-default-preview OUT.ppm FRAME [SCALE] [SHOWN,MESHES] [YAW]\n"
                     "SHOWN: equipment meshes to show (default: ribbon,plate)\n");
        return 2;
    }
    try {
        PreviewOptions options;
        options.frame = std::stoi(argv[2]);
        options.scale = argc > 3 ? std::stoi(argv[3]) : 1;
        std::string shown = argc > 4 ? argv[4] : "ribbon,plate";
        options.yawDegrees = argc > 5 ? std::stod(argv[5]) : 0.0;
        const Character character = buildCharacter();
        std::set<std::string> shownSet;
        std::stringstream list(shown);
        // Splits the shown list on commas. Every equipment mesh not named in it goes into
        // options.hidden, so a mesh outside the equipment lists is never hidden here.
        for (std::string item; std::getline(list, item, ',');) {
            shownSet.insert(item);
        }
        for (const auto& category : character.equipment) {
            for (const auto& item : category.items) {
                for (const auto& mesh : item.meshes) {
                    if (shownSet.count(mesh) == 0) {
                        options.hidden.insert(mesh);
                    }
                }
            }
        }
        Character withTextures = character;
        withTextures.textures.push_back({"lid_texture", 0, 0, {}});
        const auto files = defaultCharacterFiles();
        // The embedded textures as the data file carries them.
        withTextures.textures.clear();
        // Paints the lid and scarf textures and packs each pixel with red in the low byte and
        // alpha in the top byte. An opaque pure red becomes 0xFF0000FF.
        for (const auto& [name, image] : {std::pair{std::string("lid_texture"), paintLid()},
                                          std::pair{std::string("scarf_texture"), paintScarf()}}) {
            EmbeddedTexture t;
            t.name = name;
            t.width = image.width;
            t.height = image.height;
            for (const auto& p : image.pixels) {
                t.pixels.push_back(toByte(p[0]) | (toByte(p[1]) << 8) | (toByte(p[2]) << 16) |
                                   (static_cast<std::uint32_t>(toByte(p[3])) << 24));
            }
            withTextures.textures.push_back(t);
        }
        const Image image = renderPreview(withTextures, files, options);
        std::ofstream out(argv[1], std::ios::binary);
        // This is a binary PPM header with a maximum channel value of 255.
        out << "P6\n" << image.width << ' ' << image.height << "\n255\n";
        // PPM lists the top row first, so rows are written from the highest y down, with alpha
        // dropped.
        for (int y = image.height - 1; y >= 0; --y) {
            for (int x = 0; x < image.width; ++x) {
                const Rgba& p = image.at(x, y);
                out.put(static_cast<char>(toByte(p[0])));
                out.put(static_cast<char>(toByte(p[1])));
                out.put(static_cast<char>(toByte(p[2])));
            }
        }
    } catch (const std::exception& error) {
        // Any std::exception from parsing, building or rendering ends up here and exits with 1.
        std::fprintf(stderr, "plimbo-default-preview: %s\n", error.what());
        return 1;
    }
    return 0;
}
