/*
 * Reads a curve in two passes over the cursor's line. It first fixes the key count from N,
 * kMaxCurveKeys and the words left on the line, then reads the (time, value) pairs and the tangent
 * groups into an ANIM of that size.
 */
#include "scene/CurveReader.h"

#include <cstdio>

#include "math/Angle.h"

namespace plimbo {

namespace {

// Words left on the cursor's line, counting no further than `limit`.
std::size_t wordsLeft(const TokenCursor& cursor, std::size_t limit) {
    // Stops at the first empty word or after limit words, so a huge announced count never makes
    // this scan the whole line.
    TokenCursor probe = cursor;
    std::size_t count = 0;
    while (count < limit && !probe.nextWord().empty()) {
        ++count;
    }
    return count;
}

double convert(double value, CurveConversion conversion) {
    switch (conversion) {
        case CurveConversion::radiansToDegrees:
            return radiansToDegrees(value);
        case CurveConversion::oneMinus:
            return 1.0 - value;
        case CurveConversion::plain:
            break;
    }
    return value;
}

}  // namespace

std::unique_ptr<ANIM> readCurve(TokenCursor& cursor, CurveConversion conversion,
                                std::size_t* droppedKeys) {
    const std::int32_t announced = cursor.nextInt();
    std::size_t keys = announced > 0 ? static_cast<std::size_t>(announced) : 0;
    if (keys > kMaxCurveKeys) {
        keys = kMaxCurveKeys;
    }
    // Key i needs its time, word 2i, to be on the line.
    const std::size_t words = wordsLeft(cursor, 2 * keys);
    // Rounds up. For example, 7 words hold times for keys 0 to 3 (words 0, 2, 4, 6), so with N = 5
    // four keys are read and one is dropped, and the fourth key's missing value reads as 0.
    const std::size_t present = (words + 1) / 2;
    if (present < keys) {
        keys = present;
    }
    // Counts keys lost to both clamps; a zero or negative N drops nothing.
    const std::size_t dropped = announced > 0 ? static_cast<std::size_t>(announced) - keys : 0;
    if (droppedKeys != nullptr) {
        *droppedKeys = dropped;
    } else if (dropped > 0) {
        std::fprintf(stderr, "curve announces %d keys but its line holds %zu; the rest dropped\n",
                     announced, keys);
    }

    auto curve = std::make_unique<ANIM>(keys);
    for (std::size_t i = 0; i < keys; ++i) {
        curve->keyTimes[i] = cursor.nextNumber();
        curve->keyValues[i] = convert(cursor.nextNumber(), conversion);
    }
    for (std::size_t i = 0; i < keys; ++i) {
        curve->inAngles[i] = cursor.nextNumber();
        // The second and fourth numbers of each group are read only to move the cursor past them.
        cursor.nextNumber();
        curve->outAngles[i] = cursor.nextNumber();
        cursor.nextNumber();
    }
    return curve;
}

}  // namespace plimbo
