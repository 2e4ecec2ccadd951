/*
 * Carries mail counts from one program instance to a running one over a Unix stream socket.
 * mailSocketPath picks a socket inside a folder only this user can enter; sendMailCount connects,
 * checks the peer's user, writes the count as a line, half-closes and waits for a reply starting
 * with OK. UnixMailSocket binds and listens there, accepts peers of the same user through a
 * QSocketNotifier, and gives each connection a read notifier and a deadline timer. When a
 * connection's MailCountLine is done it answers OK or ERROR, closes the connection and posts the
 * count to the listener from the event loop.
 */
#include "platform/qt/UnixMailSocket.h"

#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace plimbo::platform::qt {
namespace {

constexpr int kReplyTimeoutMs = 5000;

std::string systemError(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// A folder only this user can enter: ours, no symbolic link, no access
// for group or others.
bool privateFolder(const std::string& path) {
    // lstat does not follow a symbolic link, so a link to a folder fails S_ISDIR; mode bits 077
    // are all group and other permissions.
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

bool fillAddress(const std::string& path, sockaddr_un& address, std::string& error) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // sun_path must also hold the terminating zero memset left, so a path as long as the array is
    // refused.
    if (path.size() >= sizeof address.sun_path) {
        error = "the socket path is too long: " + path;
        return false;
    }
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

bool samePeerUser(int fd) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 &&
           length == sizeof credentials && credentials.uid == ::getuid();
}

// Non-blocking and without SIGPIPE: it stops silently at the first error or when the socket would
// block.
void writeAll(int fd, const char* text) {
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = ::send(fd, text, left, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        text += n;
        left -= static_cast<std::size_t>(n);
    }
}

}  // namespace

std::optional<std::string> mailSocketPath(bool create, std::string& error) {
    // The runtime folder is used only when it is an absolute path to a private folder; otherwise
    // the fallback under /tmp.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        runtime != nullptr && runtime[0] == '/' && privateFolder(runtime)) {
        return std::string(runtime) + "/" + kMailSocketName;
    }
    const std::string folder = "/tmp/plimbo-" + std::to_string(::getuid());
    // An existing folder is accepted here and then checked by privateFolder, so one made by
    // another user is refused.
    if (create && ::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = systemError(folder.c_str());
        return std::nullopt;
    }
    if (!privateFolder(folder)) {
        error = folder + " is not a private folder of this user";
        return std::nullopt;
    }
    return folder + "/" + kMailSocketName;
}

bool sendMailCount(std::uint32_t count, std::string& error, std::optional<std::string> path) {
    if (!path) {
        path = mailSocketPath(false, error);
        if (!path) {
            return false;
        }
    }
    sockaddr_un address{};
    if (!fillAddress(*path, address, error)) {
        return false;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = systemError("socket");
        return false;
    }
    // Closes the socket on every return below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        error = systemError(path->c_str());
        return false;
    }
    if (!samePeerUser(fd)) {
        error = *path + " belongs to another user";
        return false;
    }
    const std::string line = std::to_string(count) + "\n";
    // The count goes as one line, then the write side is ended so the running program sees the
    // line finish.
    writeAll(fd, line.c_str());
    ::shutdown(fd, SHUT_WR);
    std::string reply;
    char buffer[16];
    // Reads until the peer closes or 16 bytes or more have come; each wait lasts at most
    // kReplyTimeoutMs.
    while (reply.size() < 16) {
        pollfd wait{fd, POLLIN, 0};
        const int ready = ::poll(&wait, 1, kReplyTimeoutMs);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            error = "no answer from the running program";
            return false;
        }
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        reply.append(buffer, static_cast<std::size_t>(n));
    }
    // A starts-with test: "OK\n" passes, "ERROR\n" or an empty reply fails.
    if (reply.rfind("OK", 0) != 0) {
        error = "the running program did not take the count";
        return false;
    }
    return true;
}

struct UnixMailSocket::Connection {
    MailCountLine line;
    std::unique_ptr<QSocketNotifier> notifier;
    std::unique_ptr<QTimer> deadline;
};

UnixMailSocket::UnixMailSocket(std::optional<std::string> path) : requestedPath_(std::move(path)) {}

UnixMailSocket::~UnixMailSocket() {
    // close() erases the entry, so the loop ends with the map empty; the notifier goes before the
    // listening socket is closed and its file removed.
    while (!connections_.empty()) {
        close(connections_.begin()->first);
    }
    notifier_.reset();
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        ::unlink(boundPath_.c_str());
    }
}

bool UnixMailSocket::listen(MailCountListener& listener, std::string& error) {
    if (listenFd_ >= 0) {
        error = "already listening";
        return false;
    }
    std::optional<std::string> path = requestedPath_;
    if (!path) {
        path = mailSocketPath(true, error);
        if (!path) {
            return false;
        }
    }
    sockaddr_un address{};
    if (!fillAddress(*path, address, error)) {
        return false;
    }
    // Non-blocking, so accept() can take connections until none are left.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = systemError("socket");
        return false;
    }
    const auto* raw = reinterpret_cast<const sockaddr*>(&address);
    if (::bind(fd, raw, sizeof address) != 0) {
        if (errno != EADDRINUSE) {
            error = systemError(path->c_str());
            ::close(fd);
            return false;
        }
        // A socket left behind by a program that ended without removing it
        // is replaced; one that answers belongs to a running instance.
        const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool answered = probe >= 0 && ::connect(probe, raw, sizeof address) == 0;
        if (probe >= 0) {
            ::close(probe);
        }
        struct stat info {};
        // Anything but a socket at the path is never removed, and neither is a path lstat cannot
        // read.
        if (answered || ::lstat(path->c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) {
            error = *path + " is in use (is Plimbo running already?)";
            ::close(fd);
            return false;
        }
        ::unlink(path->c_str());
        if (::bind(fd, raw, sizeof address) != 0) {
            error = systemError(path->c_str());
            ::close(fd);
            return false;
        }
    }
    // Owner-only access is set after bind; the backlog is kMaxConnections. On failure the
    // just-bound file is removed.
    if (::chmod(path->c_str(), 0600) != 0 || ::listen(fd, kMaxConnections) != 0) {
        error = systemError(path->c_str());
        ::close(fd);
        ::unlink(path->c_str());
        return false;
    }
    // State is recorded only after every step succeeded, so a failed listen() can be retried.
    listenFd_ = fd;
    boundPath_ = *path;
    listener_ = &listener;
    notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                     [this] { accept(); });
    return true;
}

void UnixMailSocket::accept() {
    for (;;) {
        // Drains every pending connection; accept4 fails, ending the loop, when none is left.
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            return;
        }
        // A peer of another user, or one beyond kMaxConnections open ones, gets ERROR and is
        // closed at once.
        if (!samePeerUser(fd) || static_cast<int>(connections_.size()) >= kMaxConnections) {
            writeAll(fd, "ERROR\n");
            ::close(fd);
            continue;
        }
        auto connection = std::make_unique<Connection>();
        connection->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(connection->notifier.get(), &QSocketNotifier::activated,
                         connection->notifier.get(), [this, fd] { readFrom(fd); });
        // A peer that never finishes its line is dropped.
        connection->deadline = std::make_unique<QTimer>();
        connection->deadline->setSingleShot(true);
        QObject::connect(connection->deadline.get(), &QTimer::timeout, connection->deadline.get(),
                         [this, fd] { close(fd); });
        // kConnectionTimeoutMs counts from the accept, not from the last byte read.
        connection->deadline->start(kConnectionTimeoutMs);
        connections_.emplace(fd, std::move(connection));
    }
}

void UnixMailSocket::readFrom(int fd) {
    const auto found = connections_.find(fd);
    // A notification for a connection already closed is ignored.
    if (found == connections_.end()) {
        return;
    }
    MailCountLine& line = found->second->line;
    char buffer[64];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return;  // more to come
        }
        // End of stream or a read error ends the line; finish() is told no more bytes come.
        if (n <= 0) {
            line.finish();
            break;
        }
        line.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
        // Reading stops once the line is no longer reading; later bytes are not read.
        if (line.state() != MailCountLine::State::Reading) {
            break;
        }
    }
    const std::optional<std::uint32_t> count = line.count();
    // A line without a count gets ERROR; either way the connection ends here.
    writeAll(fd, count ? "OK\n" : "ERROR\n");
    close(fd);
    if (count && listener_ != nullptr) {
        // Reported once this event is done: the listener may run a nested
        // event loop (a message box) that reads further connections.
        MailCountListener* listener = listener_;
        const std::uint32_t value = *count;
        QTimer::singleShot(0, notifier_.get(),
                           [listener, value] { listener->mailCountReceived(value); });
    }
}

void UnixMailSocket::close(int fd) {
    const auto found = connections_.find(fd);
    if (found == connections_.end()) {
        return;
    }
    // The notifier and timer may be the sender of the current call: they
    // are deleted once control is back in the event loop.
    found->second->notifier->setEnabled(false);
    // Released from the unique_ptr, so erasing the entry below does not delete them at once; the
    // disabled notifier sends no further activation meanwhile.
    found->second->notifier.release()->deleteLater();
    found->second->deadline->stop();
    found->second->deadline.release()->deleteLater();
    // The entry goes before the descriptor is closed, so a later accept4 that gets the same number
    // finds no old entry.
    connections_.erase(found);
    ::close(fd);
}

}  // namespace plimbo::platform::qt
