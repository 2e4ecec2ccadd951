// Settings keys kept as text files in one folder (by default
// $XDG_CONFIG_HOME/plimbo, else ~/.config/plimbo). Each key is one file of
// lines "name<TAB>type<TAB>size<TAB>value"; files are replaced atomically
// (temporary file, then rename), so a crash never leaves half a file. A file
// that cannot be read or parsed counts as a missing key and is reported once
// on stderr; it is kept aside as "<file>.corrupt" before a new one replaces it.
#pragma once

#include <filesystem>
#include <string>

#include "platform/SettingsRegistry.h"

namespace plimbo::platform {

class FileSettingsRegistry final : public SettingsRegistry {
  public:
    explicit FileSettingsRegistry(std::filesystem::path directory);

    static std::filesystem::path defaultDirectory();

    std::unique_ptr<SettingsKey> openKey(const std::string& name, bool create) override;
    bool deleteKey(const std::string& name) override;

    std::filesystem::path fileFor(const std::string& keyName) const;

  private:
    std::filesystem::path directory_;
};

}  // namespace plimbo::platform
