#pragma once

// Texts glued together from random pieces, for checking a fast reader
// against the simple one it stands in for on inputs nobody would think of.

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "data/TokenCursor.h"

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

// For readers that take words straight from a cursor's text: two cursors on
// each random text, and check(fast, word, context) for `words` words in
// turn, where `word` is for the reader the fast one stands in for and
// `context` names the text and the word. Afterwards both cursors must stand
// at the same place. Stops at the first fatal failure: one failing text
// says it all.
template <typename Check>
void compareCursorsOnRandomTexts(const std::vector<std::string>& pieces, unsigned seed, int rounds,
                                 std::size_t maxPieces, int words, Check check) {
    forEachRandomText(pieces, seed, rounds, maxPieces, [&](const std::string& text) {
        TokenCursor fast;
        TokenCursor word;
        fast.fieldCount(text.c_str(), text.size());
        word.fieldCount(text.c_str(), text.size());
        for (int i = 0; i < words && !::testing::Test::HasFatalFailure(); ++i) {
            const std::string context =
                ::testing::PrintToString(text) + " word " + std::to_string(i);
            check(fast, word, context);
            ASSERT_EQ(fast.position(), word.position()) << context;
        }
    });
}

}  // namespace plimbo::testing
