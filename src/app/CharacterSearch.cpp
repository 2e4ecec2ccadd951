/*
 * Builds the ordered list of folders that may hold the default character from XDG-style places. It
 * picks the data file to load by checking, on disk, the given path, then the working folder, then
 * those folders in turn. Filesystem checks use the error_code overloads, so a path that cannot be
 * examined counts as absent rather than throwing.
 */
#include "app/CharacterSearch.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace plimbo {
namespace {

constexpr const char* kDataFileName = "data.glj";
constexpr const char* kCharacterFolder = "/plimbo/default";

bool isFile(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

bool isFolder(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

// Only a leading slash counts as absolute; an empty string is relative.
bool absolute(const std::string& path) {
    return !path.empty() && path[0] == '/';
}

// A lone "/" is kept; "/usr/share//" becomes "/usr/share".
std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

}  // namespace

std::vector<std::string> defaultCharacterFolders(const CharacterPlaces& places) {
    std::vector<std::string> folders;
    std::string dataHome = places.dataHome;
    // Example: with dataHome unset and home "/home/x/", this gives "/home/x/.local/share".
    if (!absolute(dataHome) && absolute(places.home)) {
        dataHome = withoutTrailingSlashes(places.home) + "/.local/share";
    }
    if (absolute(dataHome)) {
        folders.push_back(withoutTrailingSlashes(dataHome) + kCharacterFolder);
    }
    const std::string dataDirs =
        places.dataDirs.empty() ? std::string("/usr/local/share:/usr/share") : places.dataDirs;
    std::size_t start = 0;
    // Splitting "/a::/b" yields "/a", "" and "/b"; the empty entry is skipped as relative. When no
    // colon is left, colon becomes size, so start passes size and the loop ends; a trailing colon
    // yields one last empty entry.
    while (start <= dataDirs.size()) {
        const std::size_t colon = std::min(dataDirs.find(':', start), dataDirs.size());
        const std::string entry = dataDirs.substr(start, colon - start);
        if (absolute(entry)) {
            folders.push_back(withoutTrailingSlashes(entry) + kCharacterFolder);
        }
        start = colon + 1;
    }
    if (absolute(places.sourceAssets)) {
        folders.push_back(withoutTrailingSlashes(places.sourceAssets) + "/default");
    }
    return folders;
}

std::string chooseDataFile(const std::string& given, const std::vector<std::string>& folders) {
    if (!given.empty()) {
        // A given path that is neither a folder nor a file is returned unchanged, so its load
        // reports the error.
        return isFolder(given) ? withoutTrailingSlashes(given) + "/" + kDataFileName : given;
    }
    if (isFile(kDataFileName)) {
        return kDataFileName;
    }
    for (const std::string& folder : folders) {
        const std::string candidate = folder + "/" + kDataFileName;
        if (isFile(candidate)) {
            return candidate;
        }
    }
    return kDataFileName;
}

std::string characterSearchText(const std::vector<std::string>& folders) {
    std::string text =
        "Without DATAFILE: data.glj in the current folder, else the first of these that holds "
        "one:\n";
    for (const std::string& folder : folders) {
        text += "  " + folder + "/\n";
    }
    text += "A folder given as DATAFILE stands for the data.glj in it.\n";
    return text;
}

}  // namespace plimbo
