// The handlers of the feed and animation vocabulary: turn the elements and
// text of one downloaded document into feed records, joint keys and actions
// in a FeedDocument, and keep the parse state that outlives a document (the
// last value type, the last "num", the random-action timing).
#pragma once

#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "feed/FeedDocument.h"
#include "feed/FeedLimits.h"
#include "feed/RandomParams.h"
#include "scene/JointNode.h"
#include "xml/XmlHandler.h"

namespace plimbo {

class FeedHandler final : public XmlHandler {
  public:
    // Kinds of the last value element, as the text of a joint is read.
    enum ValueType : int {
        kNoValue = 0,
        kTranslateX = 1,
        kTranslateY = 2,
        kTranslateZ = 3,
        kRotateX = 4,
        kRotateY = 5,
        kRotateZ = 6,
        kScaleX = 7,
        kScaleY = 8,
        kScaleZ = 9,
        kTranslation = 10,
        kJointOrientation = 11,
    };

    // Builds into `document`; warnings go to `diagnostics`.
    explicit FeedHandler(FeedDocument& document, FeedLimits limits = {},
                         std::FILE* diagnostics = stderr);

    // Before a document is parsed: remembers the state the parse starts from,
    // so that a second reading of the document starts from it again, and
    // gives the feed a head record if it has none.
    void beginDocument();
    // After the parse: a joint whose element never closed as "joint" is
    // dropped, so it cannot catch the text of the next document. An
    // exception raised inside a handler (the parser is C and must not be
    // unwound) was held back and is rethrown here.
    void endDocument();

    RandomParams randomParams() const { return randomParams_; }
    // For a reader that takes over another one's results.
    void setRandomParams(RandomParams params) { randomParams_ = params; }
    // Never reset: it stays as the last value element set it, also across
    // documents.
    int valueType() const { return valueType_; }
    // The "num" of the most recent start tag, truncated toward zero.
    std::int32_t keyCount() const { return keyCount_; }
    int depth() const { return depth_; }
    const JointNode* currentJoint() const { return currentJoint_.get(); }

  private:
    void startElement(std::string_view name, const char* const* attributes) override;
    void endElement(std::string_view name) override;
    void characterData(std::string_view piece) override;
    void restartDocument() override;

    void onStart(std::string_view name, const char* const* attributes);
    void onText(std::string_view piece);
    void readJointValues(const std::string& text);
    // The leading decimal number of a "ttl" element, capped at a year.
    void readTtl(std::string_view text);
    static constexpr std::int64_t kMaxTtlMinutes = 366 * 24 * 60;
    // Reads keyCount (time, value) pairs from `text` into axis `axis` of the
    // translate or rotate channels of the current joint.
    void readKeys(const std::string& text, bool rotate, int axis);
    void hold(std::exception_ptr failure);

    // The state a reading starts from.
    struct StartState {
        RandomParams randomParams;
        int valueType = kNoValue;
        std::int32_t keyCount = 0;
        std::int32_t sceneStart = 0;
        std::int32_t sceneEnd = 0;
    };

    FeedDocument& document_;
    FeedLimits limits_;
    std::FILE* diagnostics_;
    int depth_ = 0;
    std::unique_ptr<JointNode> currentJoint_;
    bool inTtl_ = false;
    int valueType_ = kNoValue;
    std::int32_t keyCount_ = 0;
    RandomParams randomParams_;
    StartState start_;
    std::size_t keysLeft_ = 0;
    bool keysWarned_ = false;
    std::exception_ptr failure_;
};

}  // namespace plimbo
