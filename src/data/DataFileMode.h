// How the lines of a data file are stored, chosen from its path: plain text,
// scrambled line by line, or scrambled up to a plain "FILE: " marker line that
// ends the data.
#pragma once

#include <string_view>

namespace plimbo {

enum class DataFileMode {
    Plain,
    Scrambled,
    ScrambledWithMarker,
};

// Looks at the third character after the last "." of the whole path (or at
// the fourth character of a path without "."): 'j' is Scrambled, 'k' is
// ScrambledWithMarker, anything else (also a path too short to have it) is
// Plain. So "data.glj" is scrambled and "notes.txt" plain. Directory names
// count too: only the last "." matters.
DataFileMode dataFileModeForPath(std::string_view path);

constexpr bool isScrambledMode(DataFileMode mode) {
    return mode != DataFileMode::Plain;
}

}  // namespace plimbo
