#include "app/MyDropTarget.h"

#include "app/PlimboViewer.h"

namespace plimbo {

void MyDropTarget::drop(const std::string& utf8) const {
    if (utf8.empty() || callback_ == nullptr) {
        return;
    }
    callback_(utf8, user_);
}

void onTextDropped(const std::string& utf8, void* viewer) {
    static_cast<PlimboViewer*>(viewer)->feedDownloader.request(utf8, FeedVariant::kDrop);
}

}  // namespace plimbo
