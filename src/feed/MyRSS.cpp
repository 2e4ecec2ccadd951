#include "feed/MyRSS.h"

#include <utility>

namespace plimbo {

MyRSS::~MyRSS() {
    // Each step detaches the following record before the current one dies,
    // so no destructor ever sees a non-empty `next`.
    std::unique_ptr<MyRSS> rest = std::move(next);
    while (rest != nullptr) {
        rest = std::move(rest->next);
    }
}

}  // namespace plimbo
