// Arbitrary bytes as a downloaded response: the 255-byte reading with its NUL
// rule, both XML readings with every conversion, the feed and animation
// handlers, and the binding of what they built to a small skeleton.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "feed/FeedApply.h"
#include "feed/MyInternetClass.h"
#include "feed/PreparedBinding.h"
#include "platform/HttpClient.h"

namespace {

class CannedClient final : public plimbo::platform::HttpClient {
  public:
    plimbo::platform::HttpResponse get(const plimbo::platform::HttpGet&, std::stop_token) override {
        plimbo::platform::HttpResponse response;
        response.status = 200;
        response.body = body;
        return response;
    }
    std::string body;
};

// Baking is linear in the end frame; keep each input fast.
constexpr std::int32_t kMaxBoundEndFrame = 2000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::FILE* const sink = std::fopen("/dev/null", "w");
    CannedClient client;
    client.body.assign(reinterpret_cast<const char*>(data), size);

    plimbo::FeedSettings settings;
    settings.diagnostics = sink;
    settings.dumpOut = sink;
    settings.maxResponseBytes = 1 << 20;
    settings.xml.maxDocumentBytes = 1 << 20;
    settings.xml.maxDeliveredBytes = 4 << 20;
    settings.keys.maxKeysPerList = 1000;
    settings.keys.maxKeysPerDocument = 20000;
    plimbo::MyInternetClass reader(&client, settings);
    const plimbo::FeedDownloadReport report =
        reader.fetchFeed("http://fuzz.test/feed", plimbo::FeedVariant::kDrop);
    if (report.failure != plimbo::FeedFailure::kNone) {
        return 0;
    }
    // Walk the feed the way the action player does.
    for (std::size_t n = 0; n < reader.feedRecordCount() && n < 64; ++n) {
        for (std::size_t index = 0; index <= 7; ++index) {
            static_cast<void>(reader.feedItemField(n, index));
        }
    }
    reader.dumpFeed(sink);

    plimbo::FeedDocument& document = reader.document();
    if (document.sceneEnd < 0 || document.sceneEnd > kMaxBoundEndFrame) {
        return 0;
    }
    plimbo::CharacterModel model;
    for (const char* name : {"hip", "arm", "no-name"}) {
        model.addJoint(std::make_unique<plimbo::JOINT>(name));
    }
    plimbo::ViewControl view;
    plimbo::AnimationManager animation;
    struct : plimbo::platform::MessageBoxService {
        plimbo::platform::MessageResult show(const plimbo::platform::MessageBoxRequest&) override {
            return plimbo::platform::MessageResult::Ok;
        }
    } boxes;
    plimbo::MyInternetClass shown(nullptr, settings);
    plimbo::FeedTargets targets{shown, model, view, animation, boxes};
    plimbo::applyFeedDownload(reader, report, nullptr, targets);
    return 0;
}
