// Writes Truevision TGA files: 32-bit run-length encoded with an 8-bit alpha
// channel (rows from the bottom), or 24-bit uncompressed with rows from the
// top. Both forms are what the texture loader reads.
#pragma once

#include <string>

#include "Image.h"

namespace plimbo::makedefault {

std::string encodeTgaRle32(const Image& image);
std::string encodeTga24TopDown(const Image& image);

}  // namespace plimbo::makedefault
