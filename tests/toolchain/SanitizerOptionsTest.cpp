#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace plimbo {
namespace {

struct ProbeResult {
    int exitCode = -1;
    std::string output;
};

ProbeResult runProbe() {
    const std::string command =
        std::string("'") + PLIMBO_TLS_PROBE + "' '" + PLIMBO_TLS_MODULE + "' 2>&1";
    ProbeResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return result;
    }
    std::array<char, 256> buffer{};
    while (fgets(buffer.data(), static_cast<int>(buffer.size()), pipe) != nullptr) {
        result.output += buffer.data();
    }
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

// Mesa's driver modules keep thread-locals in blocks glibc allocates on first
// use. Wherever such a block lands, the leak scan at exit must get through
// with the options the test command runs the sanitized tests with.
TEST(SanitizerOptions, ADynamicTlsBlockAtAnyPlaceDoesNotCrashTheLeakScan) {
    const ProbeResult result = runProbe();
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("block at page offset 16"), std::string::npos)
        << "the probe did not place the block where the runtime misreads it:\n"
        << result.output;
    EXPECT_EQ(result.output.find("LeakSanitizer"), std::string::npos) << result.output;
}

}  // namespace
}  // namespace plimbo
