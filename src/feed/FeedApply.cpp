/*
 * Moves a finished download from its MyInternetClass into the viewer's targets on the main thread,
 * in the order the header lists. startFromScene seeds the document's frame range from the model
 * beforehand, so a document without animation data leaves that range as it was. Each vector moved
 * out of the document is cleared afterwards, so the source holds nothing from this download when
 * the next one starts.
 */
#include "feed/FeedApply.h"

#include <memory>
#include <utility>
#include <vector>

namespace plimbo {
namespace {

void showError(platform::MessageBoxService& messageBox, const char* text) {
    platform::MessageBoxRequest request;
    request.owner = nullptr;
    request.text = text;
    request.caption = kFeedErrorCaption;
    request.buttons = platform::MessageButtons::Ok;
    messageBox.show(request);
}

}  // namespace

void startFromScene(FeedDocument& document, const SceneTree& tree) {
    document.sceneStart = tree.start_;
    document.sceneEnd = tree.end_;
}

void applyFeedDownload(MyInternetClass& source, const FeedDownloadReport& report,
                       PreparedBinding* binding, FeedTargets& targets) {
    if (report.failure == FeedFailure::kCancelled) {
        return;
    }
    FeedDocument& document = source.document();
    SceneTree& tree = targets.model.sceneTree;
    tree.clearJoints();
    targets.animation.downloadedActions.clear();

    // The address comparison skips moving the feed into itself when the targets' feed is the
    // source.
    if (report.feedReset && &targets.feed != &source) {
        targets.feed.adoptFeed(std::move(document.feed), source.randomParamsOf());
        document.feed.clear();
    }

    // Raw pointers are taken before the joints move, for binding; moving a unique_ptr leaves its
    // pointee at the same address.
    std::vector<const JointNode*> joints;
    joints.reserve(document.joints.size());
    for (auto& joint : document.joints) {
        joints.push_back(joint.get());
        tree.addJoint(std::move(joint));
    }
    document.joints.clear();
    tree.setStartFrame(document.sceneStart);
    tree.setEndFrame(document.sceneEnd);

    const bool dropped = report.variant == FeedVariant::kDrop;
    if (dropped && report.parsed) {
        std::FILE* const out = source.settings().dumpOut;
        targets.feed.dumpFeed(out);
        tree.dump(out);
    }

    if (report.quiet) {
        // Told once for this address; the log has the rest.
    } else if (report.failure == FeedFailure::kTransport && !dropped) {
        showError(targets.messageBox, kFeedTransportMessage);
    } else if (report.failure == FeedFailure::kOther) {
        showError(targets.messageBox, kFeedOtherMessage);
    }

    if (!joints.empty()) {
        std::FILE* const warnings = source.settings().diagnostics;
        // A passed binding is tried first; when there is none, or install returns false, a binding
        // is built here from a fresh snapshot of model and view, up to the tree's end frame.
        if (binding == nullptr || !binding->install(targets.model, targets.view, warnings)) {
            // Not prepared, or the model changed while the download ran.
            PreparedBinding now;
            now.prepare(PreparedBinding::snapshotOf(targets.model, targets.view), joints,
                        tree.end_);
            now.install(targets.model, targets.view, warnings);
        }
    }
    // Cleared whether or not it was installed, so it is not reused for the next download.
    if (binding != nullptr) {
        binding->clear();
    }

    if (!document.actions.empty()) {
        targets.animation.downloadedActions = std::move(document.actions);
        document.actions.clear();
        targets.animation.applyDownloadedActions();
    }

    const RandomParams random = source.randomParamsOf();
    if (!dropped && random.randomMax > 0) {
        targets.animation.randomMax = random.randomMax;
        targets.animation.randomTime = random.randomTime;
        targets.animation.randomJitter = random.randomJitter;
    }
}

}  // namespace plimbo
