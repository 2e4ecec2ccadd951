// An image embedded in the data file, as the texture lookup sees it: the name
// it is found by, its size and its pixels in the upload's layout (see
// TextureImage). FIXME: stands in for the scene module's TEXTURE record,
// which is not written yet; the lookup only needs these four fields.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plimbo {

struct TextureRecord {
    std::string name;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint32_t> pixels;  // width * height values
};

}  // namespace plimbo
