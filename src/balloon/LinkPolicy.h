// Which balloon links may be opened. A link may come from a downloaded feed,
// so only plain web links are handed to the desktop: http and https.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace plimbo {

// The link in UTF-8, without surrounding white space, when it is an "http://"
// or "https://" link (scheme in any case) with something after the "//" and
// no control characters; nullopt for anything else. `link` is code page 932.
// After the host, characters a URL cannot hold as they are (space, quotes,
// angle and curly brackets, non-ASCII letters, a '%' that starts no escape)
// come back percent-encoded as their UTF-8 bytes.
std::optional<std::string> openableLink(std::string_view link);

// The link made safe to print in a diagnostic line: UTF-8, control
// characters replaced by '?', cut to a readable length.
std::string printableLink(std::string_view link);

}  // namespace plimbo
