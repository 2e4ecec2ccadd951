// Whether an address names a web resource (http or https, any letter case).
// Dropped text, feed links and redirects can be anything; only these are ever
// fetched or opened, so that no address reads local files or starts programs.
#pragma once

#include <string_view>

namespace plimbo::platform {

bool isWebAddress(std::string_view address);

}  // namespace plimbo::platform
