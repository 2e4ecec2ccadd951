// Opens a web link with the user's default handler (a browser). The caller
// decides which links may be opened at all; links from feeds are untrusted.
#pragma once

#include <string_view>

namespace plimbo::platform {

class LinkOpener {
  public:
    virtual ~LinkOpener() = default;
    // `url` is UTF-8. False when the link could not be handed over.
    virtual bool openLink(std::string_view url) = 0;
};

}  // namespace plimbo::platform
