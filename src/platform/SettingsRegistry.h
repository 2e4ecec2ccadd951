// The store of the user's settings: named keys holding typed values, the way
// the settings were kept in the system registry. A value's size is the byte
// count stored with it; readers decide what a size or type mismatch means.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plimbo::platform {

enum class ValueType : std::uint32_t {
    String = 1,  // bytes of text, stored without a terminating zero
    Binary = 3,
    Dword = 4,  // 4 bytes, little-endian
};

struct RegistryValue {
    ValueType type = ValueType::Binary;
    std::vector<std::uint8_t> data;

    bool operator==(const RegistryValue&) const = default;
};

// An open key. Values set on it are written when the key is closed (its
// destructor or close()), all at once.
class SettingsKey {
  public:
    virtual ~SettingsKey() = default;
    virtual std::optional<RegistryValue> query(const std::string& name) const = 0;
    virtual void set(const std::string& name, const RegistryValue& value) = 0;
    // Writes what was set; false when it could not be stored.
    virtual bool close() = 0;
};

class SettingsRegistry {
  public:
    virtual ~SettingsRegistry() = default;
    // Null when the key does not exist (and `create` is false) or cannot be opened.
    virtual std::unique_ptr<SettingsKey> openKey(const std::string& name, bool create) = 0;
    virtual bool deleteKey(const std::string& name) = 0;
};

}  // namespace plimbo::platform
