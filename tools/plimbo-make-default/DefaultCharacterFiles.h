// Writes every file of the default character into one folder: the data file
// as plain text ("data.txt") and scrambled ("data.glj"), its message table
// ("data.glj.txt"), "message.xml", the TGA textures and the sounds.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace plimbo::makedefault {

// File name to contents, byte for byte.
std::map<std::string, std::string> defaultCharacterFiles();

// Writes them into `folder` (created when missing); throws on failure.
void writeDefaultCharacter(const std::filesystem::path& folder);

}  // namespace plimbo::makedefault
