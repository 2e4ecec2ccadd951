#pragma once

// Texts glued together from random pieces, for checking a fast reader
// against the simple one it stands in for on inputs nobody would think of.

#include <cstddef>
#include <random>
#include <string>
#include <vector>

namespace plimbo::testing {

// Calls check(text) for `rounds` texts of 0 to maxPieces - 1 pieces each;
// the same seed gives the same texts.
template <typename Check>
void forEachRandomText(const std::vector<std::string>& pieces, unsigned seed, int rounds,
                       std::size_t maxPieces, Check check) {
    std::mt19937 random(seed);
    std::string text;
    for (int round = 0; round < rounds; ++round) {
        text.clear();
        const std::size_t count = random() % maxPieces;
        for (std::size_t i = 0; i < count; ++i) {
            text += pieces[random() % pieces.size()];
        }
        check(text);
    }
}

}  // namespace plimbo::testing
