/*
 * Writes a top-down RGBA buffer to a PNG file. It checks the buffer size, opens the file and notes
 * whether it is a regular file, then writes through libpng's simplified API. It then checks the
 * flush and the close, keeping only the first error. On any failure it removes a regular file and
 * returns the path with the reason.
 */
#include "render/PngWriter.h"

#include <png.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <system_error>

namespace plimbo {
namespace {

std::string errnoText(int error) {
    return std::error_code(error, std::generic_category()).message();
}

PngWriteResult failure(const std::string& path, const std::string& why) {
    return PngWriteResult{false, path + ": " + why};
}

}  // namespace

PngWriteResult writePng(const std::string& path, std::int32_t width, std::int32_t height,
                        std::span<const std::uint8_t> rgbaTopDown) {
    // For example, a 2 x 3 image needs exactly 24 bytes; widths and heights are multiplied as
    // size_t.
    if (width <= 0 || height <= 0 ||
        rgbaTopDown.size() !=
            static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        return failure(path, "the buffer of " + std::to_string(rgbaTopDown.size()) +
                                 " bytes is not a " + std::to_string(width) + " x " +
                                 std::to_string(height) + " RGBA image");
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return failure(path, "cannot create (" + errnoText(errno) + ")");
    }
    struct stat status {};
    // Only a regular file is removed after a failure, so a failed write to something that is not a
    // regular file does not delete it.
    const bool regular = fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode);

    // The simplified API reports libpng's errors in the image record instead
    // of jumping out through this function.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    std::string why;
    // A row stride of 0 lets libpng take the rows as packed, width times 4 bytes each.
    if (png_image_write_to_stdio(&image, file, 0, rgbaTopDown.data(), 0, nullptr) == 0) {
        why = image.message[0] != '\0' ? image.message : "libpng failed";
    }
    png_image_free(&image);
    if (why.empty() && (std::fflush(file) != 0 || std::ferror(file) != 0)) {
        why = "cannot write (" + errnoText(errno) + ")";
    }
    // The file is closed on every path; a close error is reported only when nothing failed before
    // it.
    if (std::fclose(file) != 0 && why.empty()) {
        why = "cannot write (" + errnoText(errno) + ")";
    }
    if (why.empty()) {
        return PngWriteResult{true, {}};
    }
    if (regular) {
        std::remove(path.c_str());
    }
    return failure(path, why);
}

}  // namespace plimbo
