#include "app/MailNotification.h"

#include "app/PlimboViewer.h"

namespace plimbo {

void notifyMailCount(PlimboViewer& viewer, std::uint32_t count) {
    ViewerSettings& settings = viewer.settings();
    const bool newMail = count > settings.lastMailCount;
    // Recorded before the box: a second notification arriving while the box
    // is open compares with this count, not the old one.
    settings.lastMailCount = count;
    if (!newMail) {
        return;
    }
    platform::MessageBoxRequest box;
    box.text = kNewMailMessage;
    box.caption = kNewMailCaption;
    viewer.services.platform.messageBox.show(box);
    const std::vector<ActionRecord>& actions = viewer.sceneState.animation.actions;
    if (static_cast<std::size_t>(kMailAction) < actions.size() &&
        actions[kMailAction].endFrame > 0) {
        viewer.actionPlayer.playAction(std::nullopt, kMailAction, std::nullopt);
    }
}

}  // namespace plimbo
