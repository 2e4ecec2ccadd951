// The new-mail socket on a local (AF_UNIX) stream socket in
// $XDG_RUNTIME_DIR, or in a private folder /tmp/plimbo-<uid> (mode 0700)
// when that is not usable; the socket itself is owner-only and a peer of
// another user is turned away (SO_PEERCRED). Each connection carries one
// count line (see MailCountLine) and gets "OK" or "ERROR" back; counts
// reach the listener from the Qt event loop on the user-interface thread.
// sendMailCount is the other end, for `plimbo --notify-mail N`.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/MailSocket.h"

class QSocketNotifier;

namespace plimbo::platform::qt {

inline constexpr const char* kMailSocketName = "plimbo-mail.socket";

// The socket's path; with `create`, the private fallback folder is made
// when needed. Nothing (with the reason) when no safe place exists.
std::optional<std::string> mailSocketPath(bool create, std::string& error);

// Sends one count to the running program; false with the reason when none
// listens or it did not take the count.
bool sendMailCount(std::uint32_t count, std::string& error,
                   std::optional<std::string> path = std::nullopt);

class UnixMailSocket final : public MailSocket {
  public:
    static constexpr int kMaxConnections = 8;
    static constexpr int kConnectionTimeoutMs = 2000;

    // `path` replaces mailSocketPath(true, ...) (tests).
    explicit UnixMailSocket(std::optional<std::string> path = std::nullopt);
    ~UnixMailSocket() override;
    UnixMailSocket(const UnixMailSocket&) = delete;
    UnixMailSocket& operator=(const UnixMailSocket&) = delete;

    bool listen(MailCountListener& listener, std::string& error) override;
    const std::string& path() const { return boundPath_; }

  private:
    struct Connection;
    void accept();
    void readFrom(int fd);
    void close(int fd);

    std::optional<std::string> requestedPath_;
    std::string boundPath_;
    int listenFd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::map<int, std::unique_ptr<Connection>> connections_;
    MailCountListener* listener_ = nullptr;
};

}  // namespace plimbo::platform::qt
