// The main-thread half of a download: puts what a MyInternetClass fetched and
// parsed into the viewer's structures, in the download's order, between
// frames.
#pragma once

#include "feed/FeedDocument.h"
#include "feed/FeedDownloadReport.h"
#include "feed/FeedTargets.h"
#include "feed/MyInternetClass.h"
#include "feed/PreparedBinding.h"
#include "scene/SceneTree.h"

namespace plimbo {

inline constexpr const char* kFeedErrorCaption = "Plimbo Error";
inline constexpr const char* kFeedTransportMessage = "URLが間違っているようです";
inline constexpr const char* kFeedOtherMessage = "HTTP/XMLでエラー発生";

// A download starts from the model's scene-tree frame range: a document
// without "animation-data" keeps it.
void startFromScene(FeedDocument& document, const SceneTree& tree);

// Applies the download that `source` reported:
// 1. the model's downloaded joints and the manager's downloaded actions are
//    emptied (a cancelled download changes nothing at all);
// 2. when the session opened, the source's feed list and random-action
//    timing become the ones of targets.feed (nothing to do when that is
//    `source` itself);
// 3. the downloaded joints move into the model's scene tree with the frame
//    range; a dropped document that parsed dumps the feed and the tree;
// 4. message box without owner, caption "Plimbo Error", OK: a transport
//    failure "URLが間違っているようです" (not for a dropped document), any
//    other failure "HTTP/XMLでエラー発生";
// 5. joints, if any, are bound: through `binding` when it was prepared for
//    the model as it still is, otherwise baked now;
// 6. downloaded actions, if any, go into the action table;
// 7. the standard variant copies a positive randomMax with its time and
//    jitter into the random-action settings.
void applyFeedDownload(MyInternetClass& source, const FeedDownloadReport& report,
                       PreparedBinding* binding, FeedTargets& targets);

}  // namespace plimbo
