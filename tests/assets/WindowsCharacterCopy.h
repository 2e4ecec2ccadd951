// The default character copied as a Windows author hands it over: its data
// file (the plain "Data.txt") names "Tex\Face.TGA" and "Sounds\Wave.WAV" for
// tex/face.tga and sounds/wave.wav, and its message table ("DATA.TXT.TXT")
// and "MESSAGE.XML" are written in capitals.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace plimbo::assets {

// Makes the copy in `folder` (replacing what is there); false, with `error`
// set, when the default character is not as expected.
inline bool makeWindowsCharacterCopy(const std::filesystem::path& folder, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code code;
    fs::remove_all(folder, code);
    fs::copy(fs::path(PLIMBO_SOURCE_DIR) / "assets" / "default", folder, code);
    if (code) {
        error = "cannot copy the default character: " + code.message();
        return false;
    }
    fs::create_directories(folder / "tex");
    fs::create_directories(folder / "sounds");
    fs::rename(folder / "face.tga", folder / "tex" / "face.tga");
    fs::rename(folder / "wave.wav", folder / "sounds" / "wave.wav");
    fs::rename(folder / "message.xml", folder / "MESSAGE.XML");
    fs::rename(folder / "data.glj.txt", folder / "DATA.TXT.TXT");

    std::ifstream in(folder / "data.txt", std::ios::binary);
    std::string data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    in.close();
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"  texture face.tga", "  texture Tex\\Face.TGA"},
          {" - wave.wav", " - Sounds\\Wave.WAV"}}) {
        const std::size_t at = data.find(from);
        if (at == std::string::npos) {
            error = "the default character's data.txt has no \"" + from + "\"";
            return false;
        }
        data.replace(at, from.size(), to);
    }
    fs::remove(folder / "data.txt");
    std::ofstream(folder / "Data.txt", std::ios::binary) << data;
    return true;
}

}  // namespace plimbo::assets
