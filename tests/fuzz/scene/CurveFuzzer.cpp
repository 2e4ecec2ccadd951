// Reads a curve from arbitrary line text, evaluates it, bakes it over a frame
// range taken from the input and checks that the table and lookups agree.
// Input: byte 0 picks the conversion, bytes 1-2 the last frame, byte 3 the
// first frame; the rest is the text after the keyword.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "data/TokenCursor.h"
#include "scene/ANIM.h"
#include "scene/CurveReader.h"

namespace {

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace plimbo;
    if (size < 4) {
        return 0;
    }
    const auto conversion = static_cast<CurveConversion>(data[0] % 3);
    // Mostly small tables, now and then one that must be refused.
    std::int32_t last = static_cast<std::int32_t>(data[1] | (data[2] << 8)) % 4000 - 2;
    if (data[2] == 0xFF) {
        last = ANIM::kMaxBakedFrame + data[1];
    }
    const std::int32_t first = static_cast<std::int8_t>(data[3]);
    const std::string text(reinterpret_cast<const char*>(data + 4), size - 4);

    TokenCursor cursor;
    cursor.fieldCount(text.c_str());
    std::size_t dropped = 0;
    auto curve = readCurve(cursor, conversion, &dropped);
    check(curve->keyTimes.size() == curve->keyValues.size());
    check(curve->inAngles.size() == curve->outAngles.size());
    check(curve->keyTimes.size() == curve->outAngles.size());
    check(curve->keyCount() <= kMaxCurveKeys);

    for (std::int32_t frame : {-1, 0, 1, 7, last, INT32_MIN, INT32_MAX}) {
        curve->evaluate(frame);
    }
    const bool baked = curve->bake(first, last);
    if (baked) {
        check(curve->bakedValues.size() == static_cast<std::size_t>(last) + 1);
        for (std::size_t i = 0; i < curve->bakedValues.size(); i += 97) {
            const double value = curve->bakedValues[i];
            const double looked = curve->evaluate(static_cast<std::int32_t>(i));
            check(value == looked || (value != value && looked != looked));
        }
    } else {
        check(curve->bakedValues.empty());
    }
    curve->evaluate(last + 1);
    return 0;
}
