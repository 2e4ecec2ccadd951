#include "render/TextureUpload.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <bit>
#include <vector>

namespace plimbo {
namespace {

// Texture pixels are 32-bit values with red in the lowest byte; GL reads
// them as bytes, which is the same order only on little-endian machines.
static_assert(std::endian::native == std::endian::little);

// Uploads one choice into the bound texture; false when it could not be.
bool uploadOne(const TextureChoice& choice, GLint maxSide, std::FILE* diagnostics) {
    if (choice.missing()) {
        glTexImage2D(GL_TEXTURE_2D, 0, 4, 0, 0, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        return false;
    }
    if (choice.uploadWidth > maxSide || choice.uploadHeight > maxSide) {
        std::fprintf(diagnostics, "%s: %d x %d is larger than the %d x %d the driver takes\n",
                     choice.name.c_str(), choice.uploadWidth, choice.uploadHeight, maxSide,
                     maxSide);
        return false;
    }
    const std::uint32_t* data = choice.pixels().data();
    std::vector<std::uint32_t> scaled;
    if (choice.needsScaling()) {
        scaled.resize(static_cast<std::size_t>(choice.uploadWidth) *
                      static_cast<std::size_t>(choice.uploadHeight));
        const GLint error =
            gluScaleImage(GL_RGBA, choice.width, choice.height, GL_UNSIGNED_BYTE, data,
                          choice.uploadWidth, choice.uploadHeight, GL_UNSIGNED_BYTE, scaled.data());
        if (error != 0) {
            std::fprintf(diagnostics, "%s: cannot scale to %d x %d (%s)\n", choice.name.c_str(),
                         choice.uploadWidth, choice.uploadHeight,
                         reinterpret_cast<const char*>(gluErrorString(static_cast<GLenum>(error))));
            return false;
        }
        data = scaled.data();
    }
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // Drawing sets the filters again per mesh.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, 4, choice.uploadWidth, choice.uploadHeight, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, data);
    return true;
}

}  // namespace

void uploadTextures(std::span<const TextureChoice> choices, TextureNames& names,
                    std::FILE* diagnostics) {
    releaseTextures(names);
    GLint maxSide = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
    glGenTextures(static_cast<GLsizei>(names.size()), names.data());
    const std::size_t count = std::min(choices.size(), names.size());
    for (std::size_t i = 0; i < count; ++i) {
        glBindTexture(GL_TEXTURE_2D, names[i]);
        if (!uploadOne(choices[i], maxSide, diagnostics)) {
            // The generated name is given back rather than lost behind kNoTexture.
            glBindTexture(GL_TEXTURE_2D, 0);
            glDeleteTextures(1, &names[i]);
            names[i] = kNoTexture;
        }
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

void loadTextures(CharacterModel& model, TextureNames& names, std::FILE* diagnostics) {
    const std::vector<TextureChoice> choices =
        lookUpTextures(model.textureNames, modelTextureSources(model), diagnostics);
    uploadTextures(choices, names, diagnostics);
}

void releaseTextures(TextureNames& names) {
    // Unused names, 0 and kNoTexture among them, are ignored by GL (binding
    // kNoTexture while drawing may have made it a texture: it goes too).
    glDeleteTextures(static_cast<GLsizei>(names.size()), names.data());
    names.fill(0);
}

}  // namespace plimbo
