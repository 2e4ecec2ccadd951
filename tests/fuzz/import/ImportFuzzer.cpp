// Arbitrary bytes as a model through the whole import: assimp's reading,
// the conversion, the texture decoding and the data file's writing and
// scrambling. An import either succeeds with a data file or fails with one
// line; it never crashes. Only glTF is read: assimp's readers of other
// formats trust the counts in a file and ask for tens of gigabytes (X),
// overrun their buffers (MD5) or loop for minutes (PLY), which the sanitizer
// reports as the library's faults (plimbo-import itself bounds its address
// space and its time for them).
#include <cstddef>
#include <cstdint>
#include <string>

#include "CharacterFiles.h"

namespace {

void check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

// glTF in its binary (also VRM) and text forms: the formats avatars come
// in, whose reader checks every count against the bytes it has.
std::string formatOf(const std::string& bytes) {
    return bytes.rfind("glTF", 0) == 0 ? "glb" : "gltf";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const plimbo::import::ImportOutcome outcome =
        plimbo::import::importCharacterBytes(bytes, formatOf(bytes), {});
    if (outcome.ok) {
        check(outcome.files.count("data.glj") == 1);
        check(outcome.error.empty());
    } else {
        check(!outcome.error.empty());
        check(outcome.error.find('\n') == std::string::npos);
        check(outcome.files.empty());
    }
    return 0;
}
