/*
 * Sizes a texture's zeroed pixel buffer; every check runs before any member changes, so a refusal
 * leaves the texture intact.
 */
#include "scene/TEXTURE.h"

namespace plimbo {

bool TEXTURE::allocatePixels(std::int32_t newWidth, std::int32_t newHeight) {
    if (newWidth <= 0 || newHeight <= 0 || newWidth > kMaxSide || newHeight > kMaxSide) {
        return false;
    }
    // 8192 x 8192 passes the side check but fails this one.
    const std::int64_t count = static_cast<std::int64_t>(newWidth) * newHeight;
    if (count > kMaxPixels) {
        return false;
    }
    pixels.assign(static_cast<std::size_t>(count), 0u);
    width = newWidth;
    height = newHeight;
    return true;
}

}  // namespace plimbo
