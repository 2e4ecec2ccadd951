// The mail-count socket: counts from the other end reach the listener on
// the event loop's thread, bad lines are answered with an error, a running
// instance keeps its socket and a stale one is replaced.
#include "platform/qt/UnixMailSocket.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>
#include <vector>

namespace plimbo::platform::qt {
namespace {

namespace fs = std::filesystem;

class Recorder final : public MailCountListener {
  public:
    void mailCountReceived(std::uint32_t count) override {
        counts.push_back(count);
        onMainThread = onMainThread && std::this_thread::get_id() == mainThread;
    }
    std::vector<std::uint32_t> counts;
    std::thread::id mainThread = std::this_thread::get_id();
    bool onMainThread = true;
};

// However loaded the machine, no answer takes this long: a wait that
// reaches it is a failure, never a hang.
constexpr int kPatienceSeconds = 30;

// A connected socket whose reads give up after kPatienceSeconds.
int connectPatiently(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const timeval patience{kPatienceSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Sends raw bytes and returns the answer.
std::string talkTo(const std::string& path, const std::string& bytes) {
    const int fd = connectPatiently(path);
    if (fd < 0) {
        return "no connection";
    }
    ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    ::shutdown(fd, SHUT_WR);
    std::string answer;
    char buffer[32];
    ssize_t n = 0;
    while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) {
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        answer += "(no end)";  // a reset after a refused long line is an end
    }
    ::close(fd);
    return answer;
}

class UnixMailSocketTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = fs::path(::testing::TempDir()) / ("plimbo-mail-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        path = (folder / "mail.socket").string();
    }
    void TearDown() override { fs::remove_all(folder); }

    // Runs the event loop until `done` holds (at most kPatienceSeconds and
    // a little: longer than any wait of the other end).
    template <typename Done>
    bool spin(Done done) {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < (kPatienceSeconds + 5) * 1000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return done();
    }

    int argc = 1;
    char name[20] = "qt_menus_tests";
    char* argv[2] = {name, nullptr};
    QCoreApplication application{argc, argv};
    fs::path folder;
    std::string path;
};

TEST_F(UnixMailSocketTest, CountsReachTheListenerOnTheMainThread) {
    UnixMailSocket socket(path);
    Recorder recorder;
    std::string error;
    ASSERT_TRUE(socket.listen(recorder, error)) << error;
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    auto sent = std::async(std::launch::async, [&] {
        std::string reason;
        const bool first = sendMailCount(111, reason, path);
        const bool second = sendMailCount(4294967295u, reason, path);
        return first && second;
    });
    ASSERT_TRUE(spin([&] { return recorder.counts.size() == 2; }));
    EXPECT_TRUE(sent.get());
    EXPECT_EQ(recorder.counts, (std::vector<std::uint32_t>{111, 4294967295u}));
    EXPECT_TRUE(recorder.onMainThread);
}

TEST_F(UnixMailSocketTest, BadLinesAreRefusedAndSilentPeersDropped) {
    UnixMailSocket socket(path);
    Recorder recorder;
    std::string error;
    ASSERT_TRUE(socket.listen(recorder, error)) << error;
    auto answers = std::async(std::launch::async, [&] {
        std::vector<std::string> result;
        const std::vector<std::string> lines = {"12a\n", "", "99999999999\n",
                                                std::string(5000, '1')};
        for (const std::string& bytes : lines) {
            result.push_back(talkTo(path, bytes));
        }
        // A peer that sends nothing and keeps the connection open is let go
        // (after the socket's own timeout; a read that outlasts our patience
        // says it never was).
        const int fd = connectPatiently(path);
        char byte = 0;
        const ssize_t got = fd < 0 ? -2 : ::recv(fd, &byte, 1, 0);
        result.push_back(got == 0 ? "dropped" : got < 0 ? "kept" : "answered");
        if (fd >= 0) {
            ::close(fd);
        }
        result.push_back(talkTo(path, "7\n"));
        return result;
    });
    ASSERT_TRUE(spin(
        [&] { return answers.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_EQ(answers.get(), (std::vector<std::string>{"ERROR\n", "ERROR\n", "ERROR\n", "ERROR\n",
                                                       "dropped", "OK\n"}));
    ASSERT_TRUE(spin([&] { return !recorder.counts.empty(); }));
    EXPECT_EQ(recorder.counts, (std::vector<std::uint32_t>{7}));
}

TEST_F(UnixMailSocketTest, ARunningInstanceKeepsItsSocketAndAStaleOneIsReplaced) {
    Recorder recorder;
    std::string error;
    {
        UnixMailSocket first(path);
        ASSERT_TRUE(first.listen(recorder, error)) << error;
        UnixMailSocket second(path);
        EXPECT_FALSE(second.listen(recorder, error));
        EXPECT_NE(error.find("in use"), std::string::npos) << error;
    }
    EXPECT_FALSE(fs::exists(path));  // removed with its owner

    // A socket file nobody listens on, as a crashed program leaves it.
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.data(), path.size());
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }
    UnixMailSocket third(path);
    EXPECT_TRUE(third.listen(recorder, error)) << error;

    // A plain file is never taken for a stale socket.
    const std::string other = (folder / "plain").string();
    std::ofstream(other) << "x";
    UnixMailSocket fourth(other);
    EXPECT_FALSE(fourth.listen(recorder, error));
    EXPECT_TRUE(fs::exists(other));
}

TEST_F(UnixMailSocketTest, SendingWithoutARunningInstanceFailsWithAReason) {
    std::string error;
    EXPECT_FALSE(sendMailCount(5, error, path));
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace plimbo::platform::qt
