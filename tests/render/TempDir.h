// A fresh directory under the system's temporary directory for one test,
// removed with everything in it when the test ends.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

namespace plimbo::test {

class TempDir {
  public:
    // mkdtemp replaces XXXXXX in place with a unique suffix and creates the directory; path_ is
    // set only when that succeeds.
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "plimbo-render-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

    // Writes the bytes unchanged in binary mode, truncating any existing file, and returns the
    // full path for the code under test to read.
    std::string write(const std::string& name, std::span<const std::uint8_t> bytes) const {
        const std::string where = file(name);
        std::ofstream out(where, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        return where;
    }

  private:
    std::filesystem::path path_;
};

}  // namespace plimbo::test
