/*
 * Trims dropped text and passes it on. A drop goes through trimmedDropText to the installed
 * callback, and onTextDropped, the callback set at window creation, hands the text to the viewer's
 * feed download.
 */
#include "app/MyDropTarget.h"

#include "app/PlimboViewer.h"

namespace plimbo {

std::string trimmedDropText(const std::string& utf8) {
    // Browsers and terminals end a dragged address with a line end.
    constexpr const char* kWhite = " \t\r\n\v\f";
    const auto first = utf8.find_first_not_of(kWhite);
    if (first == std::string::npos) {
        return {};
    }
    const auto last = utf8.find_last_not_of(kWhite);
    // A non-white character exists here, so last is at or after first: "  a\n" gives first 2, last
    // 2, length 1.
    return utf8.substr(first, last - first + 1);
}

void MyDropTarget::drop(const std::string& utf8) const {
    const std::string text = trimmedDropText(utf8);
    if (text.empty() || callback_ == nullptr) {
        return;
    }
    callback_(text, user_);
}

void onTextDropped(const std::string& utf8, void* viewer) {
    static_cast<PlimboViewer*>(viewer)->feedDownloader.request(utf8, FeedVariant::kDrop);
}

}  // namespace plimbo
