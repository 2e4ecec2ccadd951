// A small HTTP/1.1 server on 127.0.0.1 for the download tests: canned replies
// per path (status, headers, body, chunked or not, stalling), a record of the
// requests it got. One connection at a time, "Connection: close". It only
// listens on loopback, stops when destroyed and in any case after
// kLifetimeSeconds, so a broken test cannot leave it running.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace plimbo::testing {

class LoopbackHttpServer {
  public:
    static constexpr int kLifetimeSeconds = 120;

    struct Reply {
        int status = 200;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        // The body goes out this many times in a row (large responses).
        std::size_t repeat = 1;
        // Sent in chunks of chunkBytes with chunked transfer encoding (no
        // length announced); 0: one piece with Content-Length.
        std::size_t chunkBytes = 0;
        // Reads the request and answers nothing until the client gives up.
        bool stall = false;
    };

    struct Request {
        std::string method;
        std::string path;
        std::string head;  // request line and header lines, as received
        // The value of the first header named `name` (any case), or "".
        std::string header(std::string_view name) const;
    };

    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    std::uint16_t port() const { return port_; }
    std::string url(std::string_view path) const;
    // Unknown paths get a 404.
    void route(const std::string& path, Reply reply);
    std::vector<Request> requests() const;
    // Waits until a request for `path` arrived (a stalled one included);
    // false after `timeoutMs`.
    bool waitForRequest(const std::string& path, int timeoutMs);

    // A loopback port nothing listens on (bound and released at once).
    static std::uint16_t unusedPort();

  private:
    void serve();
    void handle(int connection);

    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::map<std::string, Reply> routes_;
    std::vector<Request> requests_;
    std::thread thread_;
};

}  // namespace plimbo::testing
