#include "LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace plimbo::testing {
namespace {

// Request heads larger than 64 KiB are dropped unanswered. A silent client is given up on after 5
// s. The accept loop wakes every 50 ms to check stopping_ and the lifetime deadline.
constexpr std::size_t kMaxRequestBytes = 64 * 1024;
constexpr int kReadTimeoutMs = 5000;
constexpr int kAcceptTickMs = 50;

// Only the codes the tests use get their usual reason phrase; any other status is sent with the
// generic word "Status".
const char* reasonOf(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

// send() may write less than asked, so this loops until all bytes are out. MSG_NOSIGNAL turns a
// write to a client that already hung up into a false return instead of SIGPIPE.
bool sendAll(int socket, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

std::uint16_t boundPort(int socket) {
    sockaddr_in address{};
    socklen_t length = sizeof(address);
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

}  // namespace

// Starting at the first CRLF skips the request line. Each pass then takes one header line. Because
// handle() keeps the CRLF after the last header, the final line also has an end. With head "GET /
// HTTP/1.1\r\nHost: x\r\n", one pass yields "Host: x", and then start+2 equals the size, which
// ends the loop.
std::string LoopbackHttpServer::Request::header(std::string_view name) const {
    std::size_t start = head.find("\r\n");
    while (start != std::string::npos && start + 2 < head.size()) {
        start += 2;
        const std::size_t end = head.find("\r\n", start);
        const std::string line = head.substr(start, end - start);
        const std::size_t colon = line.find(':');
        // A colon at exactly name.size() is required, so "Hosts: x" never matches "Host". Leading
        // spaces after the colon are then skipped.
        if (colon == name.size()) {
            bool same = true;
            for (std::size_t i = 0; i < colon; ++i) {
                same = same && std::tolower(static_cast<unsigned char>(line[i])) ==
                                   std::tolower(static_cast<unsigned char>(name[i]));
            }
            if (same) {
                std::size_t value = colon + 1;
                while (value < line.size() && line[value] == ' ') {
                    ++value;
                }
                return line.substr(value);
            }
        }
        start = end;
    }
    return "";
}

LoopbackHttpServer::LoopbackHttpServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Port 0 lets the kernel pick a free port, and boundPort() reads it back. This lets parallel
    // tests each get their own server.
    const sockaddr_in address = loopback(0);
    if (listener_ < 0 ||
        ::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listener_, 16) != 0) {
        throw std::runtime_error("loopback server: cannot listen");
    }
    port_ = boundPort(listener_);
    // The thread starts only after port_ is set, so url() works as soon as the constructor
    // returns.
    thread_ = std::thread([this] { serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    // The flag is set before join(). serve() sees it within one 50 ms tick, or after the current
    // handle() reaches its next check.
    stopping_ = true;
    thread_.join();
    ::close(listener_);
}

std::string LoopbackHttpServer::url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void LoopbackHttpServer::route(const std::string& path, Reply reply) {
    const std::lock_guard lock(mutex_);
    routes_[path] = std::move(reply);
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
}

bool LoopbackHttpServer::waitForRequest(const std::string& path, int timeoutMs) {
    std::unique_lock lock(mutex_);
    // The predicate rechecks the whole list after every wake-up. A request that arrived before
    // this call therefore returns true at once.
    return arrived_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        for (const Request& request : requests_) {
            if (request.path == path) {
                return true;
            }
        }
        return false;
    });
}

std::uint16_t LoopbackHttpServer::unusedPort() {
    const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = loopback(0);
    ::bind(probe, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    const std::uint16_t port = boundPort(probe);
    ::close(probe);
    return port;
}

void LoopbackHttpServer::serve() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kLifetimeSeconds);
    while (!stopping_ && std::chrono::steady_clock::now() < deadline) {
        pollfd waiting{listener_, POLLIN, 0};
        // The timed poll is what lets the loop notice stopping_ or the deadline while no client
        // connects.
        if (::poll(&waiting, 1, kAcceptTickMs) <= 0) {
            continue;
        }
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            continue;
        }
        // Connections are served strictly one after another; a stalled reply blocks later clients
        // until it ends.
        handle(connection);
        ::close(connection);
    }
}

void LoopbackHttpServer::handle(int connection) {
    std::string head;
    char chunk[4096];
    // Only the head is read, up to the blank line; any request body is ignored.
    while (head.find("\r\n\r\n") == std::string::npos) {
        pollfd readable{connection, POLLIN, 0};
        if (stopping_ || head.size() > kMaxRequestBytes ||
            ::poll(&readable, 1, kReadTimeoutMs) <= 0) {
            return;
        }
        const ssize_t count = ::recv(connection, chunk, sizeof(chunk), 0);
        if (count <= 0) {
            return;
        }
        head.append(chunk, static_cast<std::size_t>(count));
    }
    // The cut keeps the last header's CRLF and drops the blank line, which is the form header()
    // walks.
    head.resize(head.find("\r\n\r\n") + 2);
    Request request;
    request.head = head;
    const std::size_t space = head.find(' ');
    const std::size_t secondSpace = head.find(' ', space + 1);
    request.method = head.substr(0, space);
    // The path is the second word of the request line, query string included. It must equal a
    // route key exactly.
    request.path = head.substr(space + 1, secondSpace - space - 1);

    Reply reply;
    bool known = false;
    {
        const std::lock_guard lock(mutex_);
        // The request is recorded before any reply is chosen, so waitForRequest() also sees
        // requests for stalled and unknown paths.
        requests_.push_back(request);
        const auto found = routes_.find(request.path);
        if (found != routes_.end()) {
            reply = found->second;
            known = true;
        }
    }
    arrived_.notify_all();
    if (!known) {
        reply.status = 404;
        reply.body = "<html>not here</html>";
    }
    if (reply.stall) {
        // Until the client hangs up (or the server stops).
        while (!stopping_) {
            pollfd readable{connection, POLLIN, 0};
            // Readable together with recv returning 0 or an error means the client closed, which
            // ends the stall. Stray bytes the client sends are simply discarded.
            if (::poll(&readable, 1, kAcceptTickMs) > 0 &&
                ::recv(connection, chunk, sizeof(chunk), 0) <= 0) {
                return;
            }
        }
        return;
    }

    std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + reasonOf(reply.status) +
                      "\r\nConnection: close\r\n";
    for (const auto& [name, value] : reply.headers) {
        out += name + ": " + value + "\r\n";
    }
    if (reply.chunkBytes == 0) {
        // The announced length covers every repeat. For example, a 10-byte body with repeat 3
        // announces 30. If stopping_ cuts the loop short, fewer bytes than announced are sent.
        out += "Content-Length: " + std::to_string(reply.body.size() * reply.repeat) + "\r\n\r\n";
        if (!sendAll(connection, out)) {
            return;
        }
        for (std::size_t i = 0; i < reply.repeat && !stopping_; ++i) {
            if (!sendAll(connection, reply.body)) {
                return;
            }
        }
        return;
    }
    out += "Transfer-Encoding: chunked\r\n\r\n";
    if (!sendAll(connection, out)) {
        return;
    }
    for (std::size_t i = 0; i < reply.repeat && !stopping_; ++i) {
        std::string_view body = reply.body;
        while (!body.empty()) {
            // Each piece is at most chunkBytes long. A 10-byte body with chunkBytes 4 goes out as
            // chunks of 4, 4 and 2 bytes, framed as "4", "4" and "2".
            const std::string_view piece = body.substr(0, reply.chunkBytes);
            body.remove_prefix(piece.size());
            char size[32];
            std::snprintf(size, sizeof(size), "%zx\r\n", piece.size());
            if (!sendAll(connection, size) || !sendAll(connection, piece) ||
                !sendAll(connection, "\r\n")) {
                return;
            }
        }
    }
    // The zero-length chunk with an empty trailer marks the end of a chunked body.
    sendAll(connection, "0\r\n\r\n");
}

}  // namespace plimbo::testing
