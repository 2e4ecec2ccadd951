// plimbo-make-default: writes Plimbo's default character (data file, message
// files, textures and sounds) into a folder. The output depends on nothing but
// this program, so running it again gives the same bytes.
#include <cstdio>
#include <exception>
#include <string>

#include "DefaultCharacterFiles.h"

int main(int argc, char** argv) {
    if (argc != 2 || std::string(argv[1]) == "--help") {
        std::fprintf(stderr,
                     "usage: plimbo-make-default FOLDER\n"
                     "Writes the default character's files into FOLDER.\n");
        return argc == 2 ? 0 : 2;
    }
    try {
        plimbo::makedefault::writeDefaultCharacter(argv[1]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "plimbo-make-default: %s\n", error.what());
        return 1;
    }
    return 0;
}
