/*
 * Finds an existing file for a path whose letter case, or whose backslash separators, may not
 * match the disk. A name that is empty or already exists comes back unchanged. Otherwise
 * findCharacterFile walks the path one component at a time. It keeps each component that exists as
 * written, and otherwise asks matchInFolder for an entry of the folder built so far whose name is
 * equal ignoring case. When any component has no match, the name comes back as given.
 */
#include "platform/CharacterFileName.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace plimbo::platform {
namespace {

namespace fs = std::filesystem;

bool isThere(const fs::path& path) {
    std::error_code error;
    return fs::exists(path, error);
}

// Only ASCII A-Z are folded, so bytes of any other letters must match exactly.
char foldCase(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return foldCase(x) == foldCase(y);
           });
}

// The entry of `folder` named `component` in any letter case: the first in
// sorted order when several are; empty when none is.
std::string matchInFolder(const fs::path& folder, std::string_view component) {
    std::error_code error;
    // An empty folder means the walk is still at the start of a relative path, so the current
    // folder is scanned.
    fs::directory_iterator entries(folder.empty() ? fs::path(".") : folder, error);
    if (error) {
        return {};
    }
    std::vector<std::string> matches;
    // A read error ends the scan, but the matches found so far still count.
    for (auto it = entries; it != fs::directory_iterator(); it.increment(error)) {
        if (error) {
            break;
        }
        std::string entry = it->path().filename().string();
        if (equalIgnoringCase(entry, component)) {
            matches.push_back(std::move(entry));
        }
    }
    if (matches.empty()) {
        return {};
    }
    // Byte order puts capitals first: for "Foo.txt" and "foo.txt", "Foo.txt" is chosen.
    return *std::min_element(matches.begin(), matches.end());
}

}  // namespace

std::string findCharacterFile(std::string_view name) {
    const std::string asGiven(name);
    if (name.empty() || isThere(asGiven)) {
        return asGiven;
    }
    std::string slashed = asGiven;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');

    // A leading slash keeps the path absolute; otherwise the walk starts relative to the current
    // folder.
    fs::path found = !slashed.empty() && slashed.front() == '/' ? fs::path("/") : fs::path();
    std::size_t begin = 0;
    // The `<=` also lets the text after the last slash through as the final component.
    while (begin <= slashed.size()) {
        std::size_t end = slashed.find('/', begin);
        if (end == std::string::npos) {
            end = slashed.size();
        }
        const std::string_view component = std::string_view(slashed).substr(begin, end - begin);
        begin = end + 1;
        // Doubled or trailing slashes give empty components, and these are skipped like ".".
        if (component.empty() || component == ".") {
            continue;
        }
        const fs::path exact = found / std::string(component);
        // ".." is appended without a check, and an exact match avoids reading the folder.
        if (component == ".." || isThere(exact)) {
            found = exact;
            continue;
        }
        const std::string match = matchInFolder(found, component);
        if (match.empty()) {
            return asGiven;
        }
        found /= match;
    }
    // When every component was skipped, found stays empty and the name comes back as given.
    return found.empty() ? asGiven : found.string();
}

}  // namespace plimbo::platform
