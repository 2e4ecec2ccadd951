#include "platform/hidapi/HidapiWiimoteTransport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace plimbo::platform {
namespace {

// A temporary regular file: not a hidraw node.
class TemporaryFile {
  public:
    TemporaryFile() {
        char name[] = "/tmp/plimbo-hidraw-XXXXXX";
        const int descriptor = ::mkstemp(name);
        if (descriptor >= 0) {
            ::close(descriptor);
            path = name;
        }
    }
    ~TemporaryFile() {
        if (!path.empty()) {
            ::unlink(path.c_str());
        }
    }
    std::string path;
};

TEST(HidapiWiimoteTransport, ErrnoValuesReadAsStatuses) {
    struct Case {
        int error;
        HidStatus status;
    };
    const Case cases[] = {
        {0, HidStatus::Ok},
        {EACCES, HidStatus::PermissionDenied},
        {EPERM, HidStatus::PermissionDenied},
        {ENOENT, HidStatus::NotFound},
        {ENODEV, HidStatus::NotFound},
        {EAGAIN, HidStatus::Busy},
        {EBUSY, HidStatus::Busy},
        {ENOTTY, HidStatus::NotSupported},
        {EINVAL, HidStatus::NotSupported},
        {EIO, HidStatus::Failed},
        {EPIPE, HidStatus::Failed},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hidStatusFromErrno(c.error), c.status) << c.error;
    }
}

TEST(HidapiWiimoteTransport, OpeningSomethingElseFailsCleanly) {
    HidapiWiimoteTransport transport;
    HidResult error;
    EXPECT_EQ(transport.open("/nonexistent/hidraw99", error), nullptr);
    EXPECT_EQ(error.status, HidStatus::NotFound);
    EXPECT_EQ(error.systemError, ENOENT);

    TemporaryFile file;
    ASSERT_FALSE(file.path.empty());
    EXPECT_EQ(transport.open(file.path, error), nullptr);
    EXPECT_EQ(error.status, HidStatus::Failed);  // not a hidraw node

    EXPECT_EQ(transport.open("/tmp", error), nullptr);
    EXPECT_NE(error.status, HidStatus::Ok);
}

// The kernel's own list of hidraw nodes, as sysfs shows it: device paths
// under /dev. Empty on a machine (or container) without any.
std::set<std::string> hidrawNodesOfTheKernel() {
    std::set<std::string> nodes;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/sys/class/hidraw", error)) {
        nodes.insert("/dev/" + entry.path().filename().string());
    }
    return nodes;
}

TEST(HidapiWiimoteTransport, ListsDevicesWithPaths) {
    // The listing is the kernel's, node for node: nothing made up, nothing
    // left out. Without a HID device here (as in CI) that means an empty
    // list; with one, its /dev/hidrawN path.
    HidapiWiimoteTransport transport;
    const auto devices = transport.enumerate();
    ASSERT_TRUE(devices.has_value());
    std::set<std::string> listed;
    for (const HidDeviceInfo& device : *devices) {
        EXPECT_FALSE(device.path.empty());
        listed.insert(device.path);
    }
    EXPECT_EQ(listed, hidrawNodesOfTheKernel());
}

TEST(HidapiWiimoteTransport, TheAccessHintIsOneLineWithTheRule) {
    const std::string hint = wiimoteAccessHint("/dev/hidraw3");
    EXPECT_NE(hint.find("/dev/hidraw3"), std::string::npos);
    EXPECT_NE(hint.find("KERNELS==\"0005:057E:0306.*\""), std::string::npos);
    EXPECT_NE(hint.find("TAG+=\"uaccess\""), std::string::npos);
    EXPECT_NE(hint.find("hid-wiimote"), std::string::npos);
    EXPECT_EQ(hint.find('\n'), hint.size() - 1);
}

// A node the user may not open: the open fails as PermissionDenied and one
// line on stderr says how to fix it. Runs as an unprivileged user in a child
// process when the tests run as root.
TEST(HidapiWiimoteTransportDeathTest, NoPermissionSaysHowToGrantIt) {
    TemporaryFile file;
    ASSERT_FALSE(file.path.empty());
    ASSERT_EQ(::chmod(file.path.c_str(), ::getuid() == 0 ? 0600 : 0000), 0);
    const std::string path = file.path;
    EXPECT_EXIT(
        {
            if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
                std::_Exit(3);
            }
            HidapiWiimoteTransport transport;
            HidResult error;
            const bool refused = transport.open(path, error) == nullptr &&
                                 error.status == HidStatus::PermissionDenied;
            std::fflush(stderr);
            std::_Exit(refused ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "no permission to open the Wii Remote at /tmp/plimbo-hidraw");
}

}  // namespace
}  // namespace plimbo::platform
