// A program started for an end-to-end test, in a process group of its own
// so that it and everything it starts can be ended together. Destroying it
// ends the group (SIGTERM, then SIGKILL after a grace period).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace plimbo::e2e {

struct ChildOptions {
    std::vector<std::string> argv;         // argv[0]: a path, or a name looked up in PATH
    std::vector<std::string> environment;  // "NAME=value" added to ours
    std::string outputPath;                // stdout goes here ("" = /dev/null)
    std::string errorPath;                 // stderr ("" = with stdout)
    int passReadFd = -1;                   // given to the child as file descriptor 3
    std::string workingDirectory;          // "" = ours
};

class ChildProcess {
  public:
    // Starts the program; check running() or exitCode() afterwards.
    explicit ChildProcess(const ChildOptions& options);
    ~ChildProcess();
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&&) = delete;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // Without waiting: whether it still runs.
    bool running();
    // Waits at most `timeout` for the program to end; its exit status (128 +
    // signal number when a signal ended it), or nothing when it still runs.
    std::optional<int> waitExit(std::chrono::milliseconds timeout);
    // Ends the whole process group and reaps the program.
    void terminate();

  private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// Runs a program to its end (at most `timeout`, then it is killed) and
// returns its exit status and what it wrote to stdout.
struct CommandResult {
    int status = -1;  // -1 when it could not be started or had to be killed
    std::string output;
};
CommandResult runCommand(const std::vector<std::string>& argv,
                         const std::vector<std::string>& environment,
                         std::chrono::milliseconds timeout);

}  // namespace plimbo::e2e
