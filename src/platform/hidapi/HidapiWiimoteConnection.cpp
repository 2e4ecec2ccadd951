/*
 * Wraps one open Wii Remote device that has two handles: a hidapi device for reading input
 * reports, and a separate file descriptor on which write() and sendOutputReport() act. Both are
 * owned here and closed together in the destructor. Failures on the descriptor are turned into a
 * HidStatus by hidStatusFromErrno, with the raw errno kept beside it.
 */
#include "platform/hidapi/HidapiWiimoteConnection.h"

#include <hidapi.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <vector>

#include "platform/hidapi/HidapiWiimoteTransport.h"

namespace plimbo::platform {

HidapiWiimoteConnection::HidapiWiimoteConnection(hid_device_* reader, int writeDescriptor)
    : reader_(reader), writeDescriptor_(writeDescriptor) {}

HidapiWiimoteConnection::~HidapiWiimoteConnection() {
    hid_close(reader_);
    ::close(writeDescriptor_);
}

HidResult HidapiWiimoteConnection::read(std::span<std::uint8_t> buffer, std::uint32_t timeoutMs) {
    // An empty buffer returns at once with zero bytes, without calling hidapi.
    if (buffer.empty()) {
        return {HidStatus::Ok, 0, 0};
    }
    // hidapi takes an int timeout, so larger values are clamped to INT_MAX.
    const int timeout = static_cast<int>(std::min<std::uint32_t>(timeoutMs, INT_MAX));
    // errno is cleared first so that the failure branch can tell whether hidapi set it.
    errno = 0;
    const int bytes = hid_read_timeout(reader_, buffer.data(), buffer.size(), timeout);
    if (bytes < 0) {
        // hidapi reports a vanished device (poll error or hang-up) without errno.
        return {HidStatus::Failed, 0, errno != 0 ? errno : EIO};
    }
    // A result of zero bytes means the wait ended without a report.
    if (bytes == 0) {
        return {HidStatus::Timeout, 0, 0};
    }
    return {HidStatus::Ok, static_cast<std::size_t>(bytes), 0};
}

HidResult HidapiWiimoteConnection::write(std::span<const std::uint8_t> report) {
    ssize_t written;
    do {
        written = ::write(writeDescriptor_, report.data(), report.size());
    } while (written < 0 && errno == EINTR);
    if (written < 0) {
        const int error = errno;
        return {hidStatusFromErrno(error), 0, error};
    }
    // A report written only in part counts as failed, with the count written and EIO as the error.
    if (static_cast<std::size_t>(written) != report.size()) {
        return {HidStatus::Failed, static_cast<std::size_t>(written), EIO};
    }
    return {HidStatus::Ok, report.size(), 0};
}

HidResult HidapiWiimoteConnection::sendOutputReport(std::span<const std::uint8_t> report) {
#ifdef HIDIOCSOUTPUT
    // The request reads and writes its buffer, so it gets a copy.
    std::vector<std::uint8_t> buffer(report.begin(), report.end());
    int result;
    do {
        // HIDIOCSOUTPUT carries the buffer length in the request, so the whole report, report id
        // first, goes out in one call.
        result = ::ioctl(writeDescriptor_, HIDIOCSOUTPUT(buffer.size()), buffer.data());
    } while (result < 0 && errno == EINTR);
    if (result < 0) {
        const int error = errno;
        return {hidStatusFromErrno(error), 0, error};
    }
    return {HidStatus::Ok, report.size(), 0};
#else
    (void)report;
    // Without HIDIOCSOUTPUT this always answers NotSupported with ENOTTY, the error an unknown
    // ioctl request gives.
    return {HidStatus::NotSupported, 0, ENOTTY};
#endif
}

}  // namespace plimbo::platform
