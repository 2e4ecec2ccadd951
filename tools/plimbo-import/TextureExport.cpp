#include "TextureExport.h"

#include <assimp/scene.h>

#include <png.h>

#include <QByteArray>
#include <QImage>
#include <QString>
#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace plimbo::import {

namespace {

// The texture's encoded bytes (an embedded compressed image or a file),
// empty when it is not one.
std::string encodedBytes(const aiScene& scene, const std::string& path, const std::string& folder) {
    if (const aiTexture* embedded = scene.GetEmbeddedTexture(path.c_str())) {
        if (embedded->mHeight != 0) {
            return {};
        }
        // Compressed: mWidth is the byte count.
        return std::string(reinterpret_cast<const char*>(embedded->pcData), embedded->mWidth);
    }
    std::string relative = path;
    for (char& c : relative) {
        if (c == '\\') {
            c = '/';
        }
    }
    std::filesystem::path file = std::filesystem::path(folder) / relative;
    if (!std::filesystem::is_regular_file(file)) {
        // Exporters often keep the author's absolute path; try the name alone.
        file = std::filesystem::path(folder) / std::filesystem::path(relative).filename();
    }
    std::error_code code;
    const auto size = std::filesystem::file_size(file, code);
    if (code || size > (std::uintmax_t{256} << 20)) {
        return {};
    }
    std::ifstream in(file, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return in ? bytes : std::string();
}

// Straight RGBA rows, top row first.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;
};

// PNG, the usual texture format, straight into RGBA with libpng; nothing
// for other formats and for images above kMaxTextureSide (Qt scales those).
std::optional<Pixels> decodePng(const std::string& bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (bytes.size() < 8 ||
        png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0 ||
        png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) {
        return std::nullopt;
    }
    if (image.width > kMaxTextureSide || image.height > kMaxTextureSide) {
        png_image_free(&image);
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGBA;
    Pixels pixels;
    pixels.width = static_cast<int>(image.width);
    pixels.height = static_cast<int>(image.height);
    pixels.rgba.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, pixels.rgba.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return std::nullopt;
    }
    return pixels;
}

// Any other image (and large ones, scaled down) through Qt's reader.
std::optional<Pixels> decodeWithQt(const aiScene& scene, const std::string& path,
                                   const std::string& bytes) {
    QImage image;
    const aiTexture* embedded = scene.GetEmbeddedTexture(path.c_str());
    if (embedded != nullptr && embedded->mHeight != 0) {
        const int width = static_cast<int>(embedded->mWidth);
        const int height = static_cast<int>(embedded->mHeight);
        if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
            return std::nullopt;
        }
        image = QImage(width, height, QImage::Format_RGBA8888);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const aiTexel& t = embedded->pcData[static_cast<std::size_t>(y) * width + x];
                image.setPixel(x, y, qRgba(t.r, t.g, t.b, t.a));
            }
        }
    } else {
        image = QImage::fromData(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    }
    if (image.isNull()) {
        return std::nullopt;
    }
    if (image.width() > kMaxTextureSide || image.height() > kMaxTextureSide) {
        image = image.scaled(kMaxTextureSide, kMaxTextureSide, Qt::KeepAspectRatio,
                             Qt::SmoothTransformation);
    }
    image = image.convertToFormat(QImage::Format_RGBA8888);
    Pixels pixels;
    pixels.width = image.width();
    pixels.height = image.height();
    pixels.rgba.resize(static_cast<std::size_t>(pixels.width) * pixels.height * 4);
    for (int y = 0; y < pixels.height; ++y) {
        std::copy_n(image.constScanLine(y), pixels.width * 4,
                    pixels.rgba.data() + static_cast<std::size_t>(y) * pixels.width * 4);
    }
    return pixels;
}

// The TGA header for a 32-bit image with eight alpha bits, rows from the
// bottom up, followed by room for its pixels.
std::string tgaCanvas(int width, int height) {
    std::string tga(18 + static_cast<std::size_t>(width) * height * 4, '\0');
    tga[2] = 2;  // uncompressed true colour
    tga[12] = static_cast<char>(width & 0xFF);
    tga[13] = static_cast<char>(width >> 8);
    tga[14] = static_cast<char>(height & 0xFF);
    tga[15] = static_cast<char>(height >> 8);
    tga[16] = 32;
    tga[17] = 8;
    return tga;
}

// The alpha the material uses, in place over BGRA pixels.
void applyAlpha(char* pixels, std::size_t count, AlphaUse alpha, int threshold) {
    unsigned char* a = reinterpret_cast<unsigned char*>(pixels) + 3;
    if (alpha == AlphaUse::Opaque) {
        for (std::size_t i = 0; i < count; ++i, a += 4) {
            *a = 255;
        }
    } else if (alpha == AlphaUse::Cutout) {
        for (std::size_t i = 0; i < count; ++i, a += 4) {
            *a = *a >= threshold ? 255 : 0;
        }
    }
}

// One decoded row of RGB or RGBA into BGRA with the material's alpha; the
// channel count and the alpha use are constants of the loop. Each pixel is
// one 32-bit word read and one written: byte-swapped, R G B X becomes X B G
// R, shifted down to B G R with the alpha put on top. The row has a byte to
// spare after its last RGB pixel for that word.
template <int Channels, AlphaUse Alpha>
void rowToBgra(const unsigned char* in, unsigned char* out, int width, int threshold) {
    static_assert(std::endian::native == std::endian::little);
    for (int x = 0; x < width; ++x, in += Channels, out += 4) {
        std::uint32_t rgbx;
        std::memcpy(&rgbx, in, 4);
        std::uint32_t bgra = __builtin_bswap32(rgbx) >> 8;
        if constexpr (Alpha == AlphaUse::Opaque || Channels == 3) {
            bgra |= Alpha == AlphaUse::Cutout && threshold > 255 ? 0u : 0xFF000000u;
        } else if constexpr (Alpha == AlphaUse::Cutout) {
            bgra |= static_cast<int>(rgbx >> 24) >= threshold ? 0xFF000000u : 0u;
        } else {
            bgra |= rgbx & 0xFF000000u;
        }
        std::memcpy(out, &bgra, 4);
    }
}

template <int Channels>
void rowToBgra(const unsigned char* in, unsigned char* out, int width, AlphaUse alpha,
               int threshold) {
    switch (alpha) {
        case AlphaUse::Opaque:
            return rowToBgra<Channels, AlphaUse::Opaque>(in, out, width, threshold);
        case AlphaUse::Blend:
            return rowToBgra<Channels, AlphaUse::Blend>(in, out, width, threshold);
        case AlphaUse::Cutout:
            return rowToBgra<Channels, AlphaUse::Cutout>(in, out, width, threshold);
    }
}

struct PngSource {
    const std::string* bytes;
    std::size_t at = 0;
};

void readPngBytes(png_structp png, png_bytep into, png_size_t count) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (count > source->bytes->size() - source->at) {
        png_error(png, "truncated");
    }
    std::memcpy(into, source->bytes->data() + source->at, count);
    source->at += count;
}

void pngFailed(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void pngWarned(png_structp, png_const_charp) {}

// The usual texture, an 8-bit RGB or RGBA PNG without gamma of its own:
// libpng's rows as they are in the file (libpng's own swizzling and filling
// go a byte at a time), each turned into the TGA's bottom-up BGRA row while
// it is in the cache. No intermediate image, no conversions libpng's general
// reader would make.
// Nothing for every other PNG (the general reader takes those) and for one
// that turns out broken.
std::optional<std::string> tgaFromPlainPng(const std::string& bytes, AlphaUse alpha,
                                           int threshold) {
    if (bytes.size() < 8 ||
        png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0) {
        return std::nullopt;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFailed, pngWarned);
    if (png == nullptr) {
        return std::nullopt;
    }
    png_infop info = png_create_info_struct(png);
    PngSource source{&bytes};
    std::string tga;
    std::vector<unsigned char> row;
    bool sourceAlpha = false;
    // Everything setjmp's return can see is made before it and not
    // re-seated after it.
    if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_read_struct(&png, &info, nullptr);
        return std::nullopt;
    }
    png_set_read_fn(png, &source, readPngBytes);
    // The image data's own checksum costs a tenth of the decoding; the
    // chunks' CRCs still catch a damaged file, and a damaged deflate stream
    // fails on its own.
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int colourType = png_get_color_type(png, info);
    png_fixed_point gamma = 0;
    const bool plainGamma = png_get_gAMA_fixed(png, info, &gamma) == 0 ||
                            (gamma >= 45000 && gamma <= 46000);  // sRGB's 1 / 2.2
    if (png_get_bit_depth(png, info) != 8 ||
        (colourType != PNG_COLOR_TYPE_RGB && colourType != PNG_COLOR_TYPE_RGB_ALPHA) ||
        png_get_interlace_type(png, info) != PNG_INTERLACE_NONE ||
        png_get_valid(png, info, PNG_INFO_tRNS) != 0 || !plainGamma || width == 0 || height == 0 ||
        width > kMaxTextureSide || height > kMaxTextureSide) {
        png_destroy_read_struct(&png, &info, nullptr);
        return std::nullopt;
    }
    sourceAlpha = colourType == PNG_COLOR_TYPE_RGB_ALPHA;
    png_read_update_info(png, info);
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    tga = tgaCanvas(w, h);
    row.resize(static_cast<std::size_t>(w) * (sourceAlpha ? 4 : 3) + 1);
    for (int y = 0; y < h; ++y) {
        png_read_row(png, row.data(), nullptr);
        auto* out = reinterpret_cast<unsigned char*>(tga.data()) + 18 +
                    static_cast<std::size_t>(h - 1 - y) * w * 4;
        if (sourceAlpha) {
            rowToBgra<4>(row.data(), out, w, alpha, threshold);
        } else {
            rowToBgra<3>(row.data(), out, w, alpha, threshold);
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return tga;
}

}  // namespace

std::optional<std::string> exportTexture(const aiScene& scene, const std::string& path,
                                         const std::string& folder, AlphaUse alpha, double cutoff) {
    const std::string bytes = encodedBytes(scene, path, folder);
    const int threshold = static_cast<int>(cutoff * 255.0 + 0.5);
    if (std::optional<std::string> tga = tgaFromPlainPng(bytes, alpha, threshold)) {
        return tga;
    }
    std::optional<Pixels> decoded = decodePng(bytes);
    if (!decoded) {
        decoded = decodeWithQt(scene, path, bytes);
    }
    if (!decoded) {
        return std::nullopt;
    }
    const int width = decoded->width;
    const int height = decoded->height;
    std::string tga = tgaCanvas(width, height);
    char* out = tga.data() + 18;
    for (int y = height - 1; y >= 0; --y) {
        const unsigned char* p = decoded->rgba.data() + static_cast<std::size_t>(y) * width * 4;
        for (int x = 0; x < width; ++x, p += 4, out += 4) {
            out[0] = static_cast<char>(p[2]);
            out[1] = static_cast<char>(p[1]);
            out[2] = static_cast<char>(p[0]);
            out[3] = static_cast<char>(p[3]);
        }
    }
    applyAlpha(tga.data() + 18, static_cast<std::size_t>(width) * height, alpha, threshold);
    return tga;
}

TextureDecoding::~TextureDecoding() {
    join();
}

void TextureDecoding::start(const aiScene& scene, const std::string& folder,
                            std::vector<Job> jobs) {
    join();
    scene_ = &scene;
    folder_ = folder;
    jobs_ = std::move(jobs);
    images_.assign(jobs_.size(), std::nullopt);
    next_ = 0;
    const std::size_t workers =
        std::min<std::size_t>({std::max(1u, std::thread::hardware_concurrency()), 4, jobs_.size()});
    for (std::size_t t = 0; t < workers; ++t) {
        threads_.emplace_back([this] {
            for (std::size_t i = next_++; i < jobs_.size(); i = next_++) {
                const Job& job = jobs_[i];
                images_[i] = exportTexture(*scene_, job.path, folder_, job.alpha, job.cutoff);
            }
        });
    }
}

std::vector<TextureDecoding::Result> TextureDecoding::finish() {
    join();
    std::vector<Result> results;
    results.reserve(jobs_.size());
    for (std::size_t i = 0; i < jobs_.size(); ++i) {
        results.push_back({std::move(jobs_[i].fileName), std::move(images_[i])});
    }
    jobs_.clear();
    images_.clear();
    return results;
}

void TextureDecoding::join() {
    for (std::thread& thread : threads_) {
        thread.join();
    }
    threads_.clear();
}

}  // namespace plimbo::import
