/*
 * Prints each box as one standard-error line, "plimbo: caption: text", or "plimbo: text" when the
 * caption is empty, and answers OK whatever buttons were asked for.
 */
#include "platform/StderrMessageBox.h"

#include <cstdio>

namespace plimbo::platform {

MessageResult StderrMessageBox::show(const MessageBoxRequest& request) {
    std::fprintf(stderr, "plimbo: %s%s%s\n", request.caption.c_str(),
                 request.caption.empty() ? "" : ": ", request.text.c_str());
    return MessageResult::Ok;
}

}  // namespace plimbo::platform
