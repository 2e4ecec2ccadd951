// New-mail counts sent to the running program by a mail checker: a local
// socket that only the same user can reach, taking one count per
// connection as a line of decimal digits. Counts are reported on the
// user-interface thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plimbo::platform {

class MailCountListener {
  public:
    virtual ~MailCountListener() = default;
    virtual void mailCountReceived(std::uint32_t count) = 0;
};

class MailSocket {
  public:
    virtual ~MailSocket() = default;
    // Starts taking counts; false (with the reason in `error`) when the
    // socket cannot be made, for example because another instance has it.
    // `listener` must outlive the socket.
    virtual bool listen(MailCountListener& listener, std::string& error) = 0;
};

// The line of one count, fed as its bytes arrive: decimal digits (at most
// ten, the value at most 4294967295), ended by a line feed (a carriage
// return before it is accepted) or by the end of the stream. Anything else
// makes the line invalid; nothing after the line feed is read.
class MailCountLine {
  public:
    static constexpr std::size_t kMaxDigits = 10;

    enum class State { Reading, Complete, Invalid };

    // Takes bytes until the line is complete or invalid; returns how many it took.
    std::size_t feed(std::string_view bytes) {
        std::size_t taken = 0;
        for (const char byte : bytes) {
            if (state_ != State::Reading) {
                break;
            }
            ++taken;
            take(byte);
        }
        return taken;
    }
    // The stream ended: a line of digits without its line feed still counts.
    void finish() {
        if (state_ == State::Reading) {
            state_ = digits_ > 0 && !carriageReturn_ ? State::Complete : State::Invalid;
        }
    }
    State state() const { return state_; }
    // The count once Complete.
    std::optional<std::uint32_t> count() const {
        if (state_ != State::Complete) {
            return std::nullopt;
        }
        return static_cast<std::uint32_t>(value_);
    }

  private:
    void take(char byte) {
        if (byte == '\n') {
            state_ = digits_ > 0 ? State::Complete : State::Invalid;
        } else if (carriageReturn_) {
            state_ = State::Invalid;
        } else if (byte == '\r') {
            carriageReturn_ = true;
        } else if (byte >= '0' && byte <= '9' && digits_ < kMaxDigits) {
            value_ = value_ * 10 + static_cast<std::uint64_t>(byte - '0');
            ++digits_;
            if (value_ > 0xFFFFFFFFull) {
                state_ = State::Invalid;
            }
        } else {
            state_ = State::Invalid;
        }
    }

    State state_ = State::Reading;
    std::uint64_t value_ = 0;
    std::size_t digits_ = 0;
    bool carriageReturn_ = false;
};

}  // namespace plimbo::platform
