// The default character copied into a test's own folder with its greeting
// line rewritten, so a test can show the greeting for as long as it needs
// (and say what it needs) without touching the shipped files.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>

namespace plimbo::e2e {

// Copies assets/default to `to` and replaces the message table's greeting
// (the first line "- <seconds> <hour> <text>") by rewrite(that line).
inline bool copyDefaultCharacter(const std::filesystem::path& to,
                                 const std::function<std::string(const std::string&)>& rewrite,
                                 std::string& error) {
    namespace fs = std::filesystem;
    std::error_code code;
    fs::copy(fs::path(PLIMBO_SOURCE_DIR) / "assets" / "default", to, fs::copy_options::recursive,
             code);
    if (code) {
        error = "cannot copy the default character: " + code.message();
        return false;
    }
    const fs::path table = to / "data.glj.txt";
    std::ifstream in(table, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string out;
    bool changed = false;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!changed && line.rfind("- ", 0) == 0) {
            line = rewrite(line);
            changed = true;
        }
        out += line + "\n";
    }
    if (!changed) {
        error = "no greeting line in " + table.string();
        return false;
    }
    std::ofstream(table, std::ios::binary | std::ios::trunc) << out;
    return true;
}

}  // namespace plimbo::e2e
