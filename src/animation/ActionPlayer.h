// The choice of what the character plays next and what its balloon says when
// an action starts: the clicked part's action or its "message.xml" sequence,
// the idle action 0 and now and then a random action, and the greeting, a
// sequence's messages, a feed item or one of the action's own messages.
// Works on the viewer's AnimationManager, balloon, model and sounds;
// main-thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "animation/ActionPlayerServices.h"

namespace plimbo {

class FeedItems;
class MyXML;
class PlimboViewerIF;

class ActionPlayer {
  public:
    static constexpr int kRandomActionTries = 100;
    static constexpr std::int32_t kOpeningAction = 99;
    static constexpr std::int32_t kMinimumFeedSeconds = 10;

    // `viewer` and the services must outlive the player; `feed` may be null
    // (no feed items are shown then).
    ActionPlayer(PlimboViewerIF& viewer, ActionPlayerServices services,
                 const FeedItems* feed = nullptr)
        : viewer_(viewer), services_(services), feed_(feed) {}

    void setFeed(const FeedItems* feed) { feed_ = feed; }

    // Plays the next action. `nodeName` names a list of sequences to choose
    // one from at random ("randomaction" from the main loop); otherwise a
    // sequence whose "pick" is `pickName` (the clicked part) plays. Without a
    // sequence, a pending greeting is shown first (and nothing else happens);
    // then action `action` plays, where 0 asks for the idle action or, after
    // idleLimit idles, a random one; an undefined or unknown action plays 0.
    // Starting an action makes its camera active and stops the previous
    // action's sound and cues its own (not when quiet). Then the balloon may
    // speak: nothing until the greeting's time is over, a sequence's next
    // message, or at most once per random interval a feed item or one of the
    // action's messages.
    void playAction(std::optional<std::string_view> nodeName, std::int32_t action,
                    std::optional<std::string_view> pickName);

    // At each window build: action 99 when it has frames, else action 0;
    // nothing while action 0 has none. A pending greeting is shown and the
    // action still starts in the same call.
    void startOpeningAction();

    // The first direct child named "sequence" of the first "plimbo" element
    // of the message tree whose attribute `attribute` equals `value`; null
    // when there is none.
    const MyXML* findSequence(std::string_view attribute, std::string_view value) const;

    // A number from 1 to m (m >= 1) from the random-action shift register,
    // never the one it gave last time unless 100 draws in a row give it;
    // 0 when m < 1.
    std::int32_t pickRandomAction(std::int32_t m);

    // Shows one of the action's messages for the current hour (hour -1 fits
    // every hour), with "HH" and "MM" filled in; nothing while a menu is open.
    void showActionMessage(std::int32_t action);

  private:
    const MyXML* chooseSequence(std::optional<std::string_view> nodeName,
                                std::optional<std::string_view> pickName);
    std::int32_t chooseAction(std::int32_t action);
    void startChosenAction(std::int32_t action);
    void speak(const MyXML* sequence, std::int32_t action, bool picked);
    void showFeedItem();
    void showInBalloon(std::string_view text, std::int32_t seconds);
    int draw(std::int64_t modulus);

    PlimboViewerIF& viewer_;
    ActionPlayerServices services_;
    const FeedItems* feed_;
};

}  // namespace plimbo
