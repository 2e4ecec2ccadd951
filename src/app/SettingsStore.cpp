/*
 * Maps ViewerSettings fields to named values under kSettingsKey through three tables of member
 * pointers. Flags and integers are stored as 4-byte little-endian numbers, and decimals as text
 * through formatDecimal and parseDecimal. readSettings overwrites only the fields whose value is
 * present and small enough, while writeSettings writes all of them plus the two rotations. The
 * save and delete commands first ask with an OK/Cancel box. The save command builds its block with
 * settingsForSave and stores it in memory before writing.
 */
#include "app/SettingsStore.h"

#include <cmath>
#include <cstring>
#include <string>

#include "viewer/Decimal.h"

namespace plimbo {
namespace {

using platform::RegistryValue;
using platform::ValueType;

// A value read into a 4-byte buffer: present and at most 4 bytes long,
// whatever its type; shorter values leave the buffer's zero bytes.
std::optional<std::uint32_t> query32(const platform::SettingsKey& key, const char* name) {
    const auto value = key.query(name);
    // A value longer than 4 bytes counts as absent, so the field keeps its old value. The stored
    // type is not checked.
    if (!value || value->data.size() > 4) {
        return std::nullopt;
    }
    std::uint32_t number = 0;
    // The bytes are assembled lowest first: bytes 01 02 give 0x0201, and the missing high bytes
    // stay zero.
    for (std::size_t i = 0; i < value->data.size(); ++i) {
        number |= static_cast<std::uint32_t>(value->data[i]) << (8 * i);
    }
    return number;
}

// A value read as text into a zero-filled 1024-byte buffer: the text ends at
// the first zero byte.
std::optional<std::string> queryText(const platform::SettingsKey& key, const char* name) {
    constexpr std::size_t kBuffer = 1024;
    const auto value = key.query(name);
    // A value over 1024 bytes counts as absent.
    if (!value || value->data.size() > kBuffer) {
        return std::nullopt;
    }
    std::string text(value->data.begin(), value->data.end());
    // Anything after the first zero byte is dropped. With no zero byte, find returns npos and the
    // whole text is kept.
    return text.substr(0, text.find('\0'));
}

RegistryValue dword(std::uint32_t number) {
    // Always 4 bytes with the lowest byte first, the layout query32 reads back.
    RegistryValue value{ValueType::Dword, std::vector<std::uint8_t>(4)};
    for (int i = 0; i < 4; ++i) {
        value.data[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(number >> (8 * i));
    }
    return value;
}

RegistryValue text(const std::string& string) {
    // No trailing zero byte is added. queryText still reads this back whole, because with no zero
    // it keeps everything.
    return RegistryValue{ValueType::String,
                         std::vector<std::uint8_t>(string.begin(), string.end())};
}

// Each entry pairs a stored name with the ViewerSettings member it fills, so both directions loop
// over the same names.
struct FlagField {
    const char* name;
    bool ViewerSettings::*field;
};
struct IntField {
    const char* name;
    std::int32_t ViewerSettings::*field;
};
struct FloatField {
    const char* name;
    float ViewerSettings::*field;
};

// In the order the settings are read.
constexpr FlagField kFlags[] = {
    {"nosound", &ViewerSettings::quiet},
    {"mouse_trace", &ViewerSettings::mouseChase},
    {"track_head_by_wiimote", &ViewerSettings::headTracking},
    {"alpha", &ViewerSettings::translucent},
    {"top_most", &ViewerSettings::topMost},
    {"no_connect", &ViewerSettings::noConnect},
};
// Read by readSettings and written by writeSettings with the same names.
constexpr IntField kInts[] = {
    {"factor_size", &ViewerSettings::sizeFactor},
    {"winx", &ViewerSettings::winX},
    {"winy", &ViewerSettings::winY},
    {"factor_aa", &ViewerSettings::antialiasSamples},
    {"feed_refresh_minutes", &ViewerSettings::feedRefreshMinutes},
};
constexpr FloatField kFloats[] = {
    {"distance_height_wiimote", &ViewerSettings::wiiDistanceHeight},
    {"distance_depth_wiimote", &ViewerSettings::wiiDistanceDepth},
    {"angle_wiimote", &ViewerSettings::wiiAngle},
    {"height_display_wiimote", &ViewerSettings::wiiDisplayHeight},
    {"distance_leds_wiimote", &ViewerSettings::wiiLedDistance},
};

}  // namespace

bool readSettings(ViewerSettings& settings, platform::SettingsRegistry& registry) {
    const auto key = registry.openKey(kSettingsKey, false);
    if (!key) {
        return false;
    }
    for (const auto& flag : kFlags) {
        if (const auto value = query32(*key, flag.name)) {
            // Any nonzero number counts as true.
            settings.*flag.field = *value != 0;
        }
    }
    for (const auto& integer : kInts) {
        if (const auto value = query32(*key, integer.name)) {
            // The unsigned number is cast back to signed: a stored 0xFFFFFFFF reads as -1,
            // mirroring the cast in writeSettings.
            settings.*integer.field = static_cast<std::int32_t>(*value);
        }
    }
    for (const auto& real : kFloats) {
        if (const auto value = queryText(*key, real.name)) {
            // These fields are stored as text, not as numbers, and parseDecimal turns the text
            // into the field's value.
            settings.*real.field = static_cast<float>(parseDecimal(*value));
        }
    }
    // "rotx" and "roty" are saved but never read back: a new start faces front.
    return true;
}

bool writeSettings(const ViewerSettings& settings, platform::SettingsRegistry& registry) {
    const auto key = registry.openKey(kSettingsKey, true);
    if (!key) {
        return false;
    }
    // Built from the settings fields in a different order from kFlags. The order makes no
    // difference, because reading looks each value up by name.
    const std::pair<const char*, bool> flags[] = {
        {"mouse_trace", settings.mouseChase}, {"track_head_by_wiimote", settings.headTracking},
        {"alpha", settings.translucent},      {"top_most", settings.topMost},
        {"nosound", settings.quiet},          {"no_connect", settings.noConnect},
    };
    for (const auto& [name, on] : flags) {
        // Flags are always stored as exactly 0 or 1.
        key->set(name, dword(on ? 1u : 0u));
    }
    for (const auto& integer : kInts) {
        key->set(integer.name, dword(static_cast<std::uint32_t>(settings.*integer.field)));
    }
    for (const auto& real : kFloats) {
        key->set(real.name, text(formatDecimal(settings.*real.field)));
    }
    // These are the truncated rotations from settingsForSave, which readSettings does not read
    // back.
    key->set("rotx", dword(static_cast<std::uint32_t>(settings.rotXSaved)));
    key->set("roty", dword(static_cast<std::uint32_t>(settings.rotYSaved)));
    // The results of the set calls are not checked; only the close result decides the return
    // value.
    return key->close();
}

ViewerSettings settingsForSave(const ViewerSettings& current, const SaveInputs& inputs) {
    // Starts from the current block, so fields the inputs do not carry keep their values: size
    // factor, anti-aliasing, feed interval and the head-tracking geometry.
    ViewerSettings saved = current;
    saved.mouseChase = inputs.mouseChaseChecked;
    saved.headTracking = inputs.headTrackingChecked;
    saved.translucent = inputs.translucentChecked;
    saved.topMost = inputs.topMostChecked;
    saved.quiet = inputs.quietChecked;
    saved.noConnect = inputs.noConnectChecked;
    saved.winX = inputs.windowLeft;
    saved.winY = inputs.windowTop;
    // trunc rounds toward zero, so 37.9 becomes 37 and -37.9 becomes -37.
    saved.rotXSaved = static_cast<std::int32_t>(std::trunc(inputs.rotX));
    saved.rotYSaved = static_cast<std::int32_t>(std::trunc(inputs.rotY));
    return saved;
}

void saveSettingsCommand(ViewerSettings& settings, const SaveInputs& inputs,
                         platform::SettingsRegistry& registry,
                         platform::MessageBoxService& messageBox, platform::WindowHandle* owner) {
    platform::MessageBoxRequest ask;
    ask.owner = owner;
    ask.text = "現在の設定をレジストリに保存しますか？";
    ask.caption = "Registry";
    ask.buttons = platform::MessageButtons::OkCancel;
    // Any answer but OK, including closing the box, leaves both memory and the store untouched.
    if (messageBox.show(ask) != platform::MessageResult::Ok) {
        return;
    }
    // Memory is updated before the write, so the new values stay in use even if writing fails. The
    // write's result is ignored.
    settings = settingsForSave(settings, inputs);
    writeSettings(settings, registry);
}

void deleteSettingsCommand(platform::SettingsRegistry& registry,
                           platform::MessageBoxService& messageBox, platform::WindowHandle* owner) {
    platform::MessageBoxRequest ask;
    ask.owner = owner;
    ask.text = "レジストリ情報を削除しますか？";
    ask.caption = "Registry";
    ask.buttons = platform::MessageButtons::OkCancel;
    // The key is deleted only on OK, and the result of the deletion is ignored.
    if (messageBox.show(ask) == platform::MessageResult::Ok) {
        registry.deleteKey(kSettingsKey);
    }
}

}  // namespace plimbo
