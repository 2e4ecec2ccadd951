// The feed as a list of MyRSS records: the head is the channel, every item
// follows in document order. Keeps the last record and the count at hand so
// that appending and counting do not walk the list.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

#include "feed/MyRSS.h"

namespace plimbo {

class FeedList {
  public:
    FeedList() = default;
    FeedList(FeedList&& other) noexcept;
    FeedList& operator=(FeedList&& other) noexcept;
    FeedList(const FeedList&) = delete;
    FeedList& operator=(const FeedList&) = delete;
    ~FeedList() = default;

    // Drops every record and starts again with one empty head record.
    void reset();
    // Drops every record, head included.
    void clear();
    // Appends an empty record after the last one and returns it; with no
    // head the new record becomes the head.
    MyRSS& append();

    bool empty() const { return head_ == nullptr; }
    const MyRSS* head() const { return head_.get(); }
    // The last record; null when the list is empty.
    MyRSS* last() const { return tail_; }
    // Records from the head on, the head (the channel) included.
    std::size_t recordCount() const { return count_; }

    // fields[index] of record n (0 is the head); null when the list has no
    // record n or index is outside 0..6.
    const std::string* field(std::size_t n, std::size_t index) const;

    // Per record from the head: the title, description, link, date, field 6
    // and animation-set lines, then a dashed line.
    void dump(std::FILE* out) const;

  private:
    std::unique_ptr<MyRSS> head_;
    MyRSS* tail_ = nullptr;
    std::size_t count_ = 0;
};

}  // namespace plimbo
