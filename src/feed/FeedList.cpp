/*
 * Keeps the feed as a singly linked chain of MyRSS records owned from head_. tail_ is a non-owning
 * pointer to the last record, so append does not walk the chain, and count_ tracks how many
 * records there are. A moved-from list is left empty in all three members.
 */
#include "feed/FeedList.h"

#include <utility>

namespace plimbo {

FeedList::FeedList(FeedList&& other) noexcept
    : head_(std::move(other.head_)), tail_(other.tail_), count_(other.count_) {
    // Zeroing these keeps the moved-from list consistent: last() is null and recordCount() is 0,
    // matching its null head.
    other.tail_ = nullptr;
    other.count_ = 0;
}

FeedList& FeedList::operator=(FeedList&& other) noexcept {
    if (this != &other) {
        // The assignment frees the records this list held before.
        head_ = std::move(other.head_);
        tail_ = other.tail_;
        count_ = other.count_;
        other.tail_ = nullptr;
        other.count_ = 0;
    }
    return *this;
}

void FeedList::reset() {
    clear();
    append();
}

void FeedList::clear() {
    head_.reset();
    tail_ = nullptr;
    count_ = 0;
}

MyRSS& FeedList::append() {
    auto record = std::make_unique<MyRSS>();
    MyRSS* const added = record.get();
    // A null tail marks an empty list, so the first record becomes the head.
    if (tail_ == nullptr) {
        head_ = std::move(record);
    } else {
        tail_->next = std::move(record);
    }
    tail_ = added;
    ++count_;
    return *added;
}

const std::string* FeedList::field(std::size_t n, std::size_t index) const {
    // Checking count_ first means the walk never runs off the chain. n = 0 gives the head.
    if (index >= static_cast<std::size_t>(MyRSS::kFieldCount) || n >= count_) {
        return nullptr;
    }
    const MyRSS* record = head_.get();
    for (std::size_t i = 0; i < n && record != nullptr; ++i) {
        record = record->next.get();
    }
    return record != nullptr ? &record->fields[index] : nullptr;
}

void FeedList::dump(std::FILE* out) const {
    for (const MyRSS* record = head_.get(); record != nullptr; record = record->next.get()) {
        std::fprintf(out, "  TITLE: %s\n", record->fields[1].c_str());
        std::fprintf(out, "  DESC:  %s\n", record->fields[2].c_str());
        std::fprintf(out, "  LINK:  %s\n", record->fields[3].c_str());
        std::fprintf(out, "  DATE:  %s\n", record->fields[4].c_str());
        std::fprintf(out, "  JOINT: %s\n", record->fields[6].c_str());
        std::fprintf(out, "  ANIM: %s\n", record->fields[5].c_str());
        std::fprintf(out, "---------------------------------------\n");
    }
}

}  // namespace plimbo
