// Opens web links with the desktop's default browser (QDesktopServices,
// which runs xdg-open on Linux). Refuses anything but a valid http or https
// URL, whatever the caller checked before.
#pragma once

#include "platform/LinkOpener.h"

namespace plimbo::platform::qt {

class QtLinkOpener final : public LinkOpener {
  public:
    bool openLink(std::string_view url) override;
};

}  // namespace plimbo::platform::qt
