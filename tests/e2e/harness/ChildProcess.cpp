/*
 * Starts test programs with posix_spawnp in a new process group, with stdin from /dev/null, stdout
 * and stderr sent to files, an optional descriptor passed as 3, and extra environment entries that
 * override inherited ones. waitExit polls waitpid without blocking every 10 ms and caches the
 * decoded status, so later calls and running() return it without waiting again. terminate signals
 * the whole group, SIGTERM first and SIGKILL after a 2-second grace, and the destructor calls it.
 * runCommand builds on these: the child's stdout goes to a temporary file, which is read back once
 * the child has ended.
 */
#include "harness/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace plimbo::e2e {
namespace {

constexpr auto kPollStep = std::chrono::milliseconds(10);
constexpr auto kGracePeriod = std::chrono::milliseconds(2000);

// Keeps each inherited entry whose name no extra entry shares, then appends all extras; with
// PATH=/a inherited and PATH=/b given, only PATH=/b remains.
std::vector<std::string> mergedEnvironment(const std::vector<std::string>& extra) {
    std::vector<std::string> merged;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string line = *entry;
        const std::string name = line.substr(0, line.find('='));
        bool replaced = false;
        for (const std::string& add : extra) {
            replaced = replaced || add.substr(0, add.find('=')) == name;
        }
        if (!replaced) {
            merged.push_back(line);
        }
    }
    merged.insert(merged.end(), extra.begin(), extra.end());
    return merged;
}

// The pointers point into `strings`, which must outlive the result and not be resized; the
// trailing null ends the list as exec expects.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (std::string& s : strings) {
        result.push_back(s.data());
    }
    result.push_back(nullptr);
    return result;
}

// An exit code is returned as is, a signal as 128 + its number (SIGKILL gives 137), anything else
// as -1.
int decodedStatus(int status) {
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    if (WIFSIGNALED(status)) {
        return 128 + WTERMSIG(status);
    }
    return -1;
}

}  // namespace

ChildProcess::ChildProcess(const ChildOptions& options) {
    // With no argv pid_ stays -1, so started() is false and waitExit and terminate do nothing.
    if (options.argv.empty()) {
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string output = options.outputPath.empty() ? "/dev/null" : options.outputPath;
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0644);
    if (options.errorPath.empty()) {
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    } else {
        posix_spawn_file_actions_addopen(&actions, 2, options.errorPath.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0644);
    }
    if (options.passReadFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, options.passReadFd, 3);
    }
    if (!options.workingDirectory.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, options.workingDirectory.c_str());
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Group 0 makes the child the leader of a new group whose id is its pid, which terminate
    // relies on with kill(-pid_); the empty mask keeps the child from inheriting blocked signals.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);

    std::vector<std::string> arguments = options.argv;
    std::vector<std::string> environment = mergedEnvironment(options.environment);
    std::vector<char*> argv = pointers(arguments);
    std::vector<char*> envp = pointers(environment);
    pid_t pid = -1;
    // On failure pid_ stays -1 and the object counts as not started.
    if (posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data()) == 0) {
        pid_ = pid;
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(other.pid_), status_(other.status_) {
    other.pid_ = -1;
}

ChildProcess::~ChildProcess() {
    terminate();
}

bool ChildProcess::running() {
    return started() && !waitExit(std::chrono::milliseconds(0));
}

std::optional<int> ChildProcess::waitExit(std::chrono::milliseconds timeout) {
    // A cached status means the process was already reaped, so waitpid must not be called again.
    if (status_ || !started()) {
        return status_;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            status_ = decodedStatus(status);
            return status_;
        }
        // Any other waitpid failure records -1 so later calls stop polling.
        if (done < 0 && errno != EINTR) {
            status_ = -1;
            return status_;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(kPollStep);
    }
}

void ChildProcess::terminate() {
    if (!started()) {
        return;
    }
    // The group may hold helpers even after the leader ended.
    kill(-pid_, SIGTERM);
    if (!waitExit(kGracePeriod)) {
        kill(-pid_, SIGKILL);
        waitExit(kGracePeriod);
    }
    // Kills helpers still left in the group after the leader was reaped; resetting pid_ makes a
    // second terminate, such as the destructor's, do nothing.
    kill(-pid_, SIGKILL);
    pid_ = -1;
}

CommandResult runCommand(const std::vector<std::string>& argv,
                         const std::vector<std::string>& environment,
                         std::chrono::milliseconds timeout) {
    CommandResult result;
    // mkstemp creates a unique file from the XXXXXX pattern; it is closed at once because the
    // child opens it by path in append mode.
    char path[] = "/tmp/plimbo-e2e-out-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        return result;
    }
    close(fd);
    {
        // The inner scope ends the child before the file is read, so a child that outlived the
        // timeout is killed by the destructor and status stays -1.
        ChildProcess child(ChildOptions{argv, environment, path, "/dev/null", -1, ""});
        if (child.started()) {
            if (const auto status = child.waitExit(timeout)) {
                result.status = *status;
            }
        }
    }
    if (FILE* file = std::fopen(path, "rb")) {
        char buffer[4096];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
            result.output.append(buffer, got);
        }
        std::fclose(file);
    }
    unlink(path);
    return result;
}

}  // namespace plimbo::e2e
