/*
 * Implements the fakes that need more than a field: one queued event dispatched per call, sleeps
 * that record and advance the fake clock, scripted or generated random numbers, message boxes
 * answered in turn, and startup work run inline.
 */
#include "support/FakePlatform.h"

namespace plimbo::testing {

// The event is moved out and popped before it runs, so an event that dispatches again never runs
// itself twice.
bool FakeEventLoop::dispatchPending() {
    if (queue.empty()) {
        return false;
    }
    auto event = std::move(queue.front());
    queue.pop_front();
    event();
    return true;
}

// onSleep runs before the clock advances, so events it injects see the time from before the sleep.
void FakeEventLoop::sleepMs(std::uint32_t ms) {
    sleeps.push_back(ms);
    if (onSleep) {
        onSleep(ms);
    }
    clock_.advance(ms);
}

int FakeRandom::next() {
    if (!script.empty()) {
        const int value = script[position % script.size()];
        ++position;
        return value;
    }
    // Unseeded, state 1 becomes 1103527590 and the call returns 551763795; the shift and mask keep
    // results in 0 to 2^31 - 1.
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 1) & 0x7FFFFFFFu);
}

platform::MessageResult FakeMessageBox::show(const platform::MessageBoxRequest& request) {
    shown.push_back(request);
    if (answers.empty()) {
        return platform::MessageResult::Ok;
    }
    const auto answer = answers.front();
    answers.pop_front();
    return answer;
}

void FakeStartupProgress::runWhile(const std::function<void()>& work,
                                   const std::function<platform::ProgressState()>& poll) {
    ++runs;
    work();
    polled.push_back(poll());
}

}  // namespace plimbo::testing
