// What the parse of one feed document builds, kept apart from the model until
// the main thread applies it: the feed list, the downloaded joints with the
// frame range of their scene tree, and the downloaded actions.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "animation/DownloadedAction.h"
#include "feed/FeedList.h"
#include "scene/JointNode.h"

namespace plimbo {

struct FeedDocument {
    FeedList feed;
    // Joints in the order their elements closed.
    std::vector<std::unique_ptr<JointNode>> joints;
    // The scene tree's start_ and end_ as "animation-data" leaves them; they
    // start from the model's values, since a document without that element
    // keeps them.
    std::int32_t sceneStart = 0;
    std::int32_t sceneEnd = 0;
    std::vector<DownloadedAction> actions;
    // The channel's "ttl": how many minutes the feed may be kept.
    std::optional<std::int32_t> ttlMinutes;
};

}  // namespace plimbo
