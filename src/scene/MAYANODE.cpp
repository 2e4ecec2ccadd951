/*
 * Builds the base node and evaluates its translate curves at a frame.
 */
#include "scene/MAYANODE.h"

#include <utility>

namespace plimbo {

MAYANODE::MAYANODE(std::string nodeName) : name(std::move(nodeName)) {}

MAYANODE::~MAYANODE() = default;

const Vector4& evaluateTranslate(MAYANODE& node, std::int32_t frame) {
    // w is 1, so the result is a point; translateValue is overwritten on each call.
    node.translateValue = Vector4{evaluateOr(node.translateX.get(), frame, 0.0),
                                  evaluateOr(node.translateY.get(), frame, 0.0),
                                  evaluateOr(node.translateZ.get(), frame, 0.0), 1.0};
    return node.translateValue;
}

}  // namespace plimbo
