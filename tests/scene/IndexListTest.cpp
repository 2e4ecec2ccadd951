#include "scene/IndexList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace plimbo {
namespace {

// Lists up to four entries live inside the object and longer ones on the
// heap; every way of filling, copying and moving must keep the entries
// whichever side of that line the list is on.
TEST(IndexList, KeepsItsEntriesInPlaceAndOnTheHeap) {
    for (std::size_t length : {0u, 1u, 3u, 4u, 5u, 9u, 40u}) {
        std::vector<std::int32_t> expected;
        IndexList pushed;
        for (std::size_t i = 0; i < length; ++i) {
            expected.push_back(static_cast<std::int32_t>(i * 7) - 3);
            pushed.push_back(expected.back());
        }
        EXPECT_EQ(pushed, expected) << length;
        const IndexList assigned = expected;
        EXPECT_EQ(assigned, expected) << length;
        IndexList copy = pushed;
        EXPECT_EQ(copy, expected) << length;
        IndexList moved = std::move(copy);
        EXPECT_EQ(moved, expected) << length;
        EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): left empty on purpose
        IndexList target{1, 2, 3, 4, 5, 6};
        target = std::move(moved);
        EXPECT_EQ(target, expected) << length;
        target = pushed;
        EXPECT_EQ(target, expected) << length;
        const IndexList& itself = target;
        target = itself;
        EXPECT_EQ(target, expected) << length;
    }
}

TEST(IndexList, ResizeAddsZerosAndAtChecksTheSize) {
    IndexList list{5, 6};
    list.resize(6);
    EXPECT_EQ(list, (std::vector<std::int32_t>{5, 6, 0, 0, 0, 0}));
    list.resize(1);
    EXPECT_EQ(list, (std::vector<std::int32_t>{5}));
    EXPECT_EQ(list.at(0), 5);
    EXPECT_THROW((void)list.at(1), std::out_of_range);
    EXPECT_NE(list, (std::vector<std::int32_t>{5, 0}));

    // In place too, also for entries a shrink dropped before.
    IndexList small{5, 6, 7};
    small.resize(1);
    small.resize(3);
    EXPECT_EQ(small, (std::vector<std::int32_t>{5, 0, 0}));
    small.resize(4);
    EXPECT_EQ(small, (std::vector<std::int32_t>{5, 0, 0, 0}));
    small.resize(0);
    small.resize(2);
    EXPECT_EQ(small, (std::vector<std::int32_t>{0, 0}));
}

}  // namespace
}  // namespace plimbo
