// The action player's view of the downloaded feed: a list of records whose
// first is the channel and whose others are the items, each with numbered
// text fields (1 title, 2 description, 3 link) in code page 932. The feed
// reader implements it; reads happen on the main thread only.
#pragma once

#include <cstddef>
#include <string>

namespace plimbo {

class FeedItems {
  public:
    virtual ~FeedItems() = default;
    // Records from the head (the channel) on; 0 when there is no feed.
    virtual std::size_t feedRecordCount() const = 0;
    // Field `index` of record n (0 is the channel); null when the feed has
    // fewer records or there is no such field. Valid until the feed changes.
    virtual const std::string* feedItemField(std::size_t n, std::size_t index) const = 0;
};

}  // namespace plimbo
