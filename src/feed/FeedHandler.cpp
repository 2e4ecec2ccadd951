/*
 * Implements the XML callbacks for one feed document. Start tags are lower-cased and looked up in
 * a fixed table, and the kind of each rule says what changes: a field of the last record, the
 * value type, the scene range, a new joint, item or action, or the timing. Text then goes to the
 * open joint's keys, to "ttl", or to the current field. Each callback catches what it throws,
 * keeps only the first exception and ignores every later event. endDocument rethrows that
 * exception. beginDocument snapshots the carried-over state so that restartDocument can roll a
 * second reading back to it.
 */
#include "feed/FeedHandler.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "data/TokenCursor.h"
#include "xml/CharacterData.h"
#include "xml/CodePageConversion.h"
#include "xml/XmlLookup.h"

namespace plimbo {
namespace {

enum class Kind { kField, kValue, kAnimationData, kJoint, kItem, kAnimationSet, kAnim, kTtl };

struct ElementRule {
    std::string_view name;  // lower-cased
    Kind kind;
    int number;  // the field index of kField, the value type of kValue
};

// Names are matched after lowering, so "Title" and "TITLE" hit the same rule. "animationset" (a
// text field) and "animation-set" (timing attributes) are different rules.
constexpr std::array<ElementRule, 22> kElements{{
    {"title", Kind::kField, MyRSS::kTitle},
    {"description", Kind::kField, MyRSS::kDescription},
    {"link", Kind::kField, MyRSS::kLink},
    {"pubdate", Kind::kField, MyRSS::kPublicationDate},
    {"animationset", Kind::kField, MyRSS::kAnimationSet},
    {"animation-data", Kind::kAnimationData, 0},
    {"joint", Kind::kJoint, 0},
    {"item", Kind::kItem, 0},
    {"translatex", Kind::kValue, FeedHandler::kTranslateX},
    {"translatey", Kind::kValue, FeedHandler::kTranslateY},
    {"translatez", Kind::kValue, FeedHandler::kTranslateZ},
    {"rotatex", Kind::kValue, FeedHandler::kRotateX},
    {"rotatey", Kind::kValue, FeedHandler::kRotateY},
    {"rotatez", Kind::kValue, FeedHandler::kRotateZ},
    {"scalex", Kind::kValue, FeedHandler::kScaleX},
    {"scaley", Kind::kValue, FeedHandler::kScaleY},
    {"scalez", Kind::kValue, FeedHandler::kScaleZ},
    {"translation", Kind::kValue, FeedHandler::kTranslation},
    {"jointorientation", Kind::kValue, FeedHandler::kJointOrientation},
    {"animation-set", Kind::kAnimationSet, 0},
    {"anim", Kind::kAnim, 0},
    {"ttl", Kind::kTtl, 0},
}};

// A linear scan over the fixed table. The pointer returned points into the static array, and null
// means an unknown element.
const ElementRule* ruleOf(std::string_view lowered) {
    for (const ElementRule& rule : kElements) {
        if (rule.name == lowered) {
            return &rule;
        }
    }
    return nullptr;
}

// An attribute number truncated toward zero; values beyond the 32-bit range
// saturate and NaN gives 0, so no document can make the conversion undefined.
std::int32_t attributeInteger(const char* const* attributes, std::string_view name) {
    // Truncation comes before the clamp. For example, 3.9 gives 3, -2.7 gives -2, and 1e12
    // saturates to 2147483647.
    const double value = std::trunc(attributeNumber(attributes, name));
    if (std::isnan(value)) {
        return 0;
    }
    constexpr double kLowest = std::numeric_limits<std::int32_t>::min();
    constexpr double kHighest = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(value, kLowest, kHighest));
}

// The fallback is used only when the attribute is absent. An attribute written as name="" yields
// an empty string.
std::string attributeText(const char* const* attributes, std::string_view name,
                          std::string_view fallback) {
    const char* value = findAttribute(attributes, name);
    return std::string(value != nullptr ? std::string_view(value) : fallback);
}

}  // namespace

// keysLeft_ starts with the full budget, so the cap also holds before the first beginDocument.
FeedHandler::FeedHandler(FeedDocument& document, FeedLimits limits, std::FILE* diagnostics)
    : document_(document),
      limits_(limits),
      diagnostics_(diagnostics != nullptr ? diagnostics : stderr),
      keysLeft_(limits.maxKeysPerDocument) {}

void FeedHandler::beginDocument() {
    // A feed that already has records is kept, and the items of this document are appended after
    // them.
    if (document_.feed.empty()) {
        document_.feed.reset();
    }
    // The snapshot is taken before any callback runs. A restart therefore returns to exactly what
    // the previous document left.
    start_ =
        StartState{randomParams_, valueType_, keyCount_, document_.sceneStart, document_.sceneEnd};
    depth_ = 0;
    currentJoint_.reset();
    keysLeft_ = limits_.maxKeysPerDocument;
    keysWarned_ = false;
    // Every callback returns early while failure_ is set, so clearing it lets this document's
    // events through.
    failure_ = nullptr;
}

void FeedHandler::endDocument() {
    currentJoint_.reset();
    if (failure_ != nullptr) {
        // Exchanging first leaves failure_ null, so a second endDocument does not throw the same
        // exception again.
        std::exception_ptr failure = std::exchange(failure_, nullptr);
        std::rethrow_exception(failure);
    }
}

void FeedHandler::restartDocument() {
    // The first reading stopped on the document's encoding; the second one
    // delivers everything again from the start, so what the first built goes.
    document_.feed.reset();
    // The feed was reset to a single head record above. Joints and actions built by the first
    // reading are dropped here, so the second reading does not duplicate them.
    document_.joints.clear();
    document_.actions.clear();
    document_.sceneStart = start_.sceneStart;
    document_.sceneEnd = start_.sceneEnd;
    currentJoint_.reset();
    depth_ = 0;
    randomParams_ = start_.randomParams;
    valueType_ = start_.valueType;
    keyCount_ = start_.keyCount;
    keysLeft_ = limits_.maxKeysPerDocument;
    keysWarned_ = false;
}

// Only the first exception is kept. Once it is held, callbacks return early, so no second one
// normally arrives.
void FeedHandler::hold(std::exception_ptr failure) {
    if (failure_ == nullptr) {
        failure_ = std::move(failure);
    }
}

// After a held failure, every later start, end and text event of the document is ignored.
void FeedHandler::startElement(std::string_view name, const char* const* attributes) {
    if (failure_ != nullptr) {
        return;
    }
    try {
        onStart(name, attributes);
    } catch (...) {
        hold(std::current_exception());
    }
}

void FeedHandler::onStart(std::string_view name, const char* const* attributes) {
    // Every element counts toward the depth, recognised or not. endElement undoes it.
    ++depth_;
    const std::string lowered = lowerCaseElementName(name);
    // Guarantees last() is non-null for the dereference just below.
    if (document_.feed.empty()) {
        document_.feed.reset();
    }
    MyRSS* last = document_.feed.last();
    // Each start tag ends field capture. For example, in <title>A<b/>B</title> only "A" reaches
    // the title. Text after an end tag still goes to the field until the next start tag.
    last->currentField = 0;
    inTtl_ = false;

    if (const ElementRule* rule = ruleOf(lowered); rule != nullptr) {
        switch (rule->kind) {
            case Kind::kField:
                // Before the first item, the last record is the head, so channel-level fields fill
                // the head record.
                last->currentField = rule->number;
                break;
            case Kind::kValue:
                valueType_ = rule->number;
                break;
            case Kind::kAnimationData:
                document_.sceneStart = attributeInteger(attributes, "start");
                document_.sceneEnd = attributeInteger(attributes, "end");
                break;
            case Kind::kJoint:
                // A joint still open is replaced and never handed over.
                currentJoint_ =
                    std::make_unique<JointNode>(attributeText(attributes, "name", "no-name"),
                                                attributeText(attributes, "parent", "no-parent"));
                break;
            // From here on, fields go to the new record.
            case Kind::kItem:
                document_.feed.append();
                break;
            case Kind::kAnimationSet:
                // Each "animation-set" overwrites all three values, including any that the element
                // leaves out.
                randomParams_.randomMax = attributeInteger(attributes, "randomMax");
                randomParams_.randomTime = attributeInteger(attributes, "randomTime");
                randomParams_.randomJitter = attributeInteger(attributes, "randomJitter");
                break;
            case Kind::kAnim: {
                DownloadedAction action;
                action.key = attributeInteger(attributes, "key");
                // Without a "name" the action gets an empty name.
                action.name = attributeText(attributes, "name", "");
                action.startFrame = attributeInteger(attributes, "start");
                action.endFrame = attributeInteger(attributes, "end");
                document_.actions.push_back(std::move(action));
                break;
            }
            case Kind::kTtl:
                inTtl_ = true;
                break;
        }
    }
    // Every start tag, recognised or not, replaces the count. An element without "num" also
    // replaces it, with whatever attributeInteger makes of the missing attribute.
    keyCount_ = attributeInteger(attributes, "num");
}

void FeedHandler::endElement(std::string_view name) {
    if (failure_ != nullptr) {
        return;
    }
    try {
        // Any end tag ends "ttl" capture.
        inTtl_ = false;
        // The end tag as written: "JOINT" or "Joint" never hands a joint over.
        if (currentJoint_ != nullptr && name == "joint") {
            document_.joints.push_back(std::move(currentJoint_));
        }
        --depth_;
    } catch (...) {
        hold(std::current_exception());
    }
}

void FeedHandler::characterData(std::string_view piece) {
    if (failure_ != nullptr) {
        return;
    }
    try {
        onText(piece);
    } catch (...) {
        hold(std::current_exception());
    }
}

void FeedHandler::onText(std::string_view piece) {
    if (isDroppedPiece(piece)) {
        return;
    }
    std::string text = xmlTextToCp932(piece);
    replaceBackslashN(text);
    // An open joint takes precedence. Text inside a title or ttl element nested in a joint becomes
    // key data, not field or ttl text.
    if (currentJoint_ != nullptr) {
        readJointValues(text);
        return;
    }
    if (inTtl_) {
        readTtl(text);
        return;
    }
    MyRSS* last = document_.feed.last();
    // Field 0 means "no field". Each piece is appended, so text delivered in several pieces is
    // joined.
    if (last != nullptr && last->currentField > 0 && last->currentField < MyRSS::kFieldCount) {
        last->fields[static_cast<std::size_t>(last->currentField)].append(text);
    }
}

void FeedHandler::readTtl(std::string_view text) {
    // Leading blanks are skipped, and the digit loop caps at every step, so the int64 never
    // overflows. For example, "  45min" gives 45 and "99999999999" gives 527040. Text that starts
    // with no digit leaves the earlier ttl in place.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    std::int64_t minutes = 0;
    std::size_t digits = 0;
    for (; digits < text.size() && text[digits] >= '0' && text[digits] <= '9'; ++digits) {
        minutes = std::min<std::int64_t>(minutes * 10 + (text[digits] - '0'), kMaxTtlMinutes);
    }
    if (digits > 0) {
        document_.ttlMinutes = static_cast<std::int32_t>(minutes);
    }
}

void FeedHandler::readJointValues(const std::string& text) {
    switch (valueType_) {
        case kTranslateX:
        case kTranslateY:
        case kTranslateZ:
            // The axis is the offset from the first kind of its channel: kTranslateY gives 1 and
            // kRotateZ gives 2.
            readKeys(text, false, valueType_ - kTranslateX);
            break;
        case kRotateX:
        case kRotateY:
        case kRotateZ:
            readKeys(text, true, valueType_ - kRotateX);
            break;
        case kTranslation:
        case kJointOrientation: {
            TokenCursor cursor;
            // The field count counts trailing white space as a field, as the
            // data file's lines do.
            if (cursor.fieldCount(text.c_str()) >= 3) {
                // Only the first three numbers are used; any further fields are ignored.
                const double x = cursor.nextNumber();
                const double y = cursor.nextNumber();
                const double z = cursor.nextNumber();
                if (valueType_ == kTranslation) {
                    currentJoint_->setTranslation(x, y, z);
                } else {
                    currentJoint_->setJointOrientation(x, y, z);
                }
            }
            break;
        }
        default:
            // Scale keys are read by the format but stored nowhere; nothing
            // to do for them or before the first value element.
            break;
    }
}

void FeedHandler::readKeys(const std::string& text, bool rotate, int axis) {
    TokenCursor cursor;
    // Primes the cursor over the text. The count it returns is not needed here.
    cursor.fieldCount(text.c_str());
    // Missing tokens read as 0, so "num" alone decides how many keys a piece
    // adds; both caps keep a huge "num" from looping or allocating unbounded.
    const std::int32_t count = std::clamp<std::int32_t>(keyCount_, 0, limits_.maxKeysPerList);
    for (std::int32_t i = 0; i < count; ++i) {
        // keysLeft_ is shared by all joints of one reading. The warning is printed once per
        // reading.
        if (keysLeft_ == 0) {
            if (!keysWarned_) {
                keysWarned_ = true;
                std::fprintf(diagnostics_,
                             "Feed document holds more than %zu joint keys; the rest are "
                             "dropped\n",
                             limits_.maxKeysPerDocument);
            }
            // Every later piece of the same reading also stops here immediately.
            return;
        }
        const double time = cursor.nextNumber();
        const double value = cursor.nextNumber();
        if (rotate) {
            currentJoint_->addRotateKey(axis, time, value);
        } else {
            currentJoint_->addTranslateKey(axis, time, value);
        }
        --keysLeft_;
    }
}

}  // namespace plimbo
