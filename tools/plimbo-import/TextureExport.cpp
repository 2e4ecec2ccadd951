#include "TextureExport.h"

#include <assimp/scene.h>

#include <QByteArray>
#include <QImage>
#include <QString>
#include <filesystem>

namespace plimbo::import {

namespace {

QImage decode(const aiScene& scene, const std::string& path, const std::string& folder) {
    if (const aiTexture* embedded = scene.GetEmbeddedTexture(path.c_str())) {
        if (embedded->mHeight == 0) {
            // Compressed: mWidth is the byte count.
            return QImage::fromData(QByteArray(reinterpret_cast<const char*>(embedded->pcData),
                                               static_cast<qsizetype>(embedded->mWidth)));
        }
        const int width = static_cast<int>(embedded->mWidth);
        const int height = static_cast<int>(embedded->mHeight);
        if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
            return {};
        }
        QImage image(width, height, QImage::Format_RGBA8888);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const aiTexel& t = embedded->pcData[static_cast<std::size_t>(y) * width + x];
                image.setPixel(x, y, qRgba(t.r, t.g, t.b, t.a));
            }
        }
        return image;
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
    return QImage(QString::fromStdString(file.string()));
}

}  // namespace

std::optional<std::string> exportTexture(const aiScene& scene, const std::string& path,
                                         const std::string& folder, AlphaUse alpha, double cutoff) {
    QImage image = decode(scene, path, folder);
    if (image.isNull()) {
        return std::nullopt;
    }
    if (image.width() > kMaxTextureSide || image.height() > kMaxTextureSide) {
        image = image.scaled(kMaxTextureSide, kMaxTextureSide, Qt::KeepAspectRatio,
                             Qt::SmoothTransformation);
    }
    image = image.convertToFormat(QImage::Format_RGBA8888);
    const int width = image.width();
    const int height = image.height();
    std::string tga(18, '\0');
    tga[2] = 2;  // uncompressed true colour
    tga[12] = static_cast<char>(width & 0xFF);
    tga[13] = static_cast<char>(width >> 8);
    tga[14] = static_cast<char>(height & 0xFF);
    tga[15] = static_cast<char>(height >> 8);
    tga[16] = 32;
    tga[17] = 8;  // eight alpha bits, rows from the bottom up
    tga.reserve(tga.size() + static_cast<std::size_t>(width) * height * 4);
    const int threshold = static_cast<int>(cutoff * 255.0 + 0.5);
    for (int y = height - 1; y >= 0; --y) {
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            const uchar* p = row + x * 4;
            int a = p[3];
            if (alpha == AlphaUse::Opaque) {
                a = 255;
            } else if (alpha == AlphaUse::Cutout) {
                a = a >= threshold ? 255 : 0;
            }
            tga += static_cast<char>(p[2]);
            tga += static_cast<char>(p[1]);
            tga += static_cast<char>(p[0]);
            tga += static_cast<char>(a);
        }
    }
    return tga;
}

}  // namespace plimbo::import
