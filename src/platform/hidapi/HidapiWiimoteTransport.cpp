/*
 * Opens Wii Remote hidraw nodes and lists HID devices through hidapi, turning errno values into
 * HidStatus codes. Each node is opened twice: first as a write-only descriptor, which is also
 * checked to be hidraw, then through hidapi as the reader, and both go into one
 * HidapiWiimoteConnection. hidapi is set up by the first live transport and shut down by the last,
 * counted in a process-wide counter. A permission failure on either open prints the udev advice
 * from wiimoteAccessHint to standard error.
 */
#include "platform/hidapi/HidapiWiimoteTransport.h"

#include <fcntl.h>
#include <hidapi.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "platform/hidapi/HidapiWiimoteConnection.h"

namespace plimbo::platform {
namespace {

// Live transports in the process; hid_init and hid_exit run only on the 0 to 1 and 1 to 0 changes.
std::atomic<int> gTransports{0};

HidResult openError(int error) {
    // The errno is kept beside the status, so EBUSY yields {Busy, 0, EBUSY}.
    return {hidStatusFromErrno(error), 0, error};
}

}  // namespace

std::string wiimoteAccessHint(const std::string& path) {
    return "Plimbo: no permission to open the Wii Remote at " + path +
           ". Give the logged-in user access with a udev rule: put the line "
           "KERNEL==\"hidraw*\", KERNELS==\"0005:057E:0306.*\", TAG+=\"uaccess\" into "
           "/etc/udev/rules.d/70-plimbo-wiimote.rules, run \"sudo udevadm control "
           "--reload-rules && sudo udevadm trigger\" and connect the remote again. If the "
           "kernel's hid-wiimote driver has taken the remote, unload it with \"sudo modprobe -r "
           "hid_wiimote\" (add \"blacklist hid_wiimote\" to /etc/modprobe.d/ to keep it off).\n";
}

HidStatus hidStatusFromErrno(int error) {
    switch (error) {
        case 0:
            return HidStatus::Ok;
        case EACCES:
        case EPERM:
            return HidStatus::PermissionDenied;
        case ENOENT:
        case ENODEV:
        case ENXIO:
            return HidStatus::NotFound;
        case EAGAIN:
        case EBUSY:
        case EINTR:
            return HidStatus::Busy;
        case ENOTTY:
        case EINVAL:
        case EOPNOTSUPP:
        case ENOSYS:
            return HidStatus::NotSupported;
        default:
            // Any errno not listed, EIO among them, reads as Failed.
            return HidStatus::Failed;
    }
}

HidapiWiimoteTransport::HidapiWiimoteTransport() {
    // fetch_add returns the count before the increment, so only the first transport sees 0.
    if (gTransports.fetch_add(1) == 0) {
        hid_init();
    }
}

HidapiWiimoteTransport::~HidapiWiimoteTransport() {
    // fetch_sub returns the count before the decrement, so 1 means this was the last transport.
    if (gTransports.fetch_sub(1) == 1) {
        hid_exit();
    }
}

std::optional<std::vector<HidDeviceInfo>> HidapiWiimoteTransport::enumerate() {
    std::vector<HidDeviceInfo> devices;
    // Vendor and product 0 ask hidapi for every device, not only remotes.
    hid_device_info* const list = hid_enumerate(0, 0);
    for (const hid_device_info* info = list; info != nullptr; info = info->next) {
        // Entries without a path cannot be opened later, so they are skipped.
        if (info->path != nullptr) {
            devices.push_back({info->vendor_id, info->product_id, info->path});
        }
    }
    hid_free_enumeration(list);
    // A null list from hidapi leaves the vector empty; this never returns an empty optional.
    return devices;
}

bool HidapiWiimoteTransport::supportsOutputReports() const {
#ifdef HIDIOCSOUTPUT
    return true;
#else
    return false;
#endif
}

std::unique_ptr<WiimoteConnection> HidapiWiimoteTransport::open(const std::string& path,
                                                                HidResult& error) {
    // The write side is opened first, so a missing or forbidden node fails before hidapi is
    // involved; O_CLOEXEC keeps it out of child processes.
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (descriptor < 0) {
        error = openError(errno);
        if (error.status == HidStatus::PermissionDenied) {
            std::fputs(wiimoteAccessHint(path).c_str(), stderr);
        }
        return nullptr;
    }
    // hidapi only gets nodes that are hidraw devices: on anything else its
    // open fails in a way that touches freed memory (0.13).
    hidraw_devinfo info{};
    if (::ioctl(descriptor, HIDIOCGRAWINFO, &info) < 0) {
        // Every ioctl failure reads as Failed, whatever its errno.
        error = {HidStatus::Failed, 0, errno};
        ::close(descriptor);
        return nullptr;
    }
    // Cleared so a leftover errno from earlier calls is not reported as this open's cause.
    errno = 0;
    hid_device* const reader = hid_open_path(path.c_str());
    if (reader == nullptr) {
        // hid_open_path may fail without setting errno; EIO then maps to Failed.
        const int failure = errno != 0 ? errno : EIO;
        ::close(descriptor);
        error = openError(failure);
        if (error.status == HidStatus::PermissionDenied) {
            std::fputs(wiimoteAccessHint(path).c_str(), stderr);
        }
        return nullptr;
    }
    // A stale error from an earlier call must not survive a successful open.
    error = {};
    return std::make_unique<HidapiWiimoteConnection>(reader, descriptor);
}

}  // namespace plimbo::platform
