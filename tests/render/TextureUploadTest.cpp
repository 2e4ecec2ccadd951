/*
 * Checks that textures chosen for a model reach OpenGL with the expected size, pixels and
 * parameters, in a small off-screen context made current in SetUp. Each test builds TextureChoice
 * values by hand, or a CharacterModel for loadTextures, and uploads them into names_. It then
 * reads level 0 back through uploaded() and compares it with packRgba values. Diagnostics go to an
 * in-memory stream that diagnostics() closes before reading, so a test reads it only after its
 * last upload. TearDown deletes the names while the context still exists, then frees the stream's
 * buffer.
 */
#include "render/TextureUpload.h"

#include <GL/gl.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "render/context/GlContext.h"
#include "render/context/PixelFormatProbe.h"

namespace plimbo {
namespace {

// Keeps Mesa's driver modules mapped until exit once a context has loaded
// them. Mesa unloads the driver with the last display while blocks it still
// points to stay allocated, which the leak checker would report as ours.
void pinDriverModules() {
    // Walks every object the dynamic loader has mapped; the callback returns 0 so the walk never
    // stops early.
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            // The main program can report a null name, so the empty string keeps the search below
            // well defined.
            const std::string name = info->dlpi_name != nullptr ? info->dlpi_name : "";
            if (name.find("_dri.so") != std::string::npos) {
                // RTLD_NOLOAD only finds a module that is already mapped and loads nothing new;
                // RTLD_NODELETE then keeps it mapped through later unloads. The returned handle is
                // never closed.
                dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            }
            return 0;
        },
        nullptr);
}

// A single-sample off-screen context, current for the test.
class TextureUpload : public testing::Test {
  protected:
    void SetUp() override {
        std::vector<AntialiasMode> modes;
        ASSERT_TRUE(findPixelFormats(modes)) << "no OpenGL context can be made";
        // Only the first offered mode is used; if the assert above stops SetUp, TearDown still
        // runs with empty names and no stream.
        ASSERT_TRUE(context_.create(8, 8, modes.front().pixelFormat));
        context_.initContextState();
        // Called after create, once the context has mapped the driver modules the walk looks for.
        pinDriverModules();
        // The stream writes into buffer_ and size_, which hold the final text only once the stream
        // is flushed or closed.
        diagnostics_ = open_memstream(&buffer_, &size_);
    }
    void TearDown() override {
        // Runs before the fixture's members are destroyed, so the textures are deleted while
        // context_ still exists.
        releaseTextures(names_);
        closeDiagnostics();
        // Freed only after the stream is closed, since the stream owns the buffer until then.
        std::free(buffer_);
    }

    std::string diagnostics() {
        // Closing fixes buffer_ and size_ and leaves diagnostics_ null, so later uploads in the
        // same test would get no stream.
        closeDiagnostics();
        return buffer_ != nullptr ? std::string(buffer_, size_) : std::string();
    }
    void closeDiagnostics() {
        if (diagnostics_ != nullptr) {
            std::fclose(diagnostics_);
            diagnostics_ = nullptr;
        }
    }

    static TextureChoice fromFile(std::int32_t width, std::int32_t height,
                                  std::vector<std::uint32_t> pixels) {
        TextureChoice choice;
        choice.name = "file";
        choice.source = TextureSource::kBaseNameFile;
        choice.fileImage = TextureImage{width, height, std::move(pixels)};
        choice.width = width;
        choice.height = height;
        // Upload sizes are rounded up with powerOfTwoAtLeast; a 4 x 4 image stays 4 x 4, so
        // nothing is scaled.
        choice.uploadWidth = powerOfTwoAtLeast(width);
        choice.uploadHeight = powerOfTwoAtLeast(height);
        return choice;
    }

    struct Uploaded {
        GLint width = 0;
        GLint height = 0;
        std::vector<std::uint32_t> pixels;
    };
    // Reads level 0 back as one packed 32-bit value per pixel, the form packRgba gives, and
    // unbinds afterwards so no binding carries into later checks.
    static Uploaded uploaded(std::uint32_t name) {
        Uploaded result;
        glBindTexture(GL_TEXTURE_2D, name);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &result.width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &result.height);
        // Sized from the queried level, so a texture uploaded larger than its source comes back at
        // its upload size.
        result.pixels.resize(static_cast<std::size_t>(result.width * result.height));
        // Alignment 1 keeps rows unpadded, so width x height values fill the buffer exactly even
        // for odd widths.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, result.pixels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return result;
    }

    GlContext context_;
    // Value-initialised so releaseTextures in TearDown has nothing to delete if a test uploads
    // nothing.
    TextureNames names_{};
    std::FILE* diagnostics_ = nullptr;

  private:
    char* buffer_ = nullptr;
    std::size_t size_ = 0;
};

TEST_F(TextureUpload, PowerOfTwoImagesGoUpUnchangedWithRepeatAndLinearFilters) {
    std::vector<std::uint32_t> pixels;
    // Sixteen distinct pixels, so any reordering or scaling of the 4 x 4 image changes the
    // readback.
    for (std::uint32_t i = 0; i < 16; ++i) {
        pixels.push_back(packRgba(i * 16, 255 - i, i, 255));
    }
    const TextureChoice choices[] = {fromFile(4, 4, pixels)};
    uploadTextures(choices, names_, diagnostics_);
    ASSERT_NE(names_[0], kNoTexture);
    EXPECT_TRUE(glIsTexture(names_[0]));
    const Uploaded texture = uploaded(names_[0]);
    EXPECT_EQ(texture.width, 4);
    EXPECT_EQ(texture.height, 4);
    EXPECT_EQ(texture.pixels, pixels);

    glBindTexture(GL_TEXTURE_2D, names_[0]);
    const GLenum parameters[] = {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_MAG_FILTER,
                                 GL_TEXTURE_MIN_FILTER};
    const GLint expected[] = {GL_REPEAT, GL_REPEAT, GL_LINEAR, GL_LINEAR};
    for (int i = 0; i < 4; ++i) {
        GLint value = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, parameters[i], &value);
        EXPECT_EQ(value, expected[i]) << i;
    }
    GLint mode = 0;
    // The environment mode belongs to the texture unit rather than to the texture object.
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    EXPECT_EQ(mode, GL_MODULATE);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(diagnostics(), "");
}

TEST_F(TextureUpload, OtherSizesAreScaledUpAndRecordsKeepTheirOwnPixels) {
    TEXTURE record("skin");
    record.width = 3;
    record.height = 5;
    // A uniform colour survives any scaling filter, so the 4 x 8 upload can be compared exactly
    // with 32 copies.
    record.pixels.assign(15, packRgba(10, 20, 30, 255));
    TextureChoice fromRecord;
    fromRecord.name = "skin";
    fromRecord.source = TextureSource::kEmbeddedRecord;
    fromRecord.record = &record;
    fromRecord.width = 3;
    fromRecord.height = 5;
    fromRecord.uploadWidth = 4;
    fromRecord.uploadHeight = 8;
    const TextureChoice choices[] = {fromRecord};
    uploadTextures(choices, names_, diagnostics_);
    const Uploaded texture = uploaded(names_[0]);
    EXPECT_EQ(texture.width, 4);
    EXPECT_EQ(texture.height, 8);
    EXPECT_EQ(texture.pixels, std::vector<std::uint32_t>(32, packRgba(10, 20, 30, 255)));
    // The record's own 3 x 5 pixels stay as they were; the scaled pixels are not written back into
    // it.
    EXPECT_EQ(record.pixels.size(), 15u);
}

TEST_F(TextureUpload, MissingImagesGetNoTextureAndReloadsGiveTheOldNamesBack) {
    // A default TextureChoice has no image, so slot 0 must stay kNoTexture.
    const TextureChoice choices[] = {TextureChoice{}, fromFile(1, 1, {packRgba(1, 2, 3, 4)})};
    uploadTextures(choices, names_, diagnostics_);
    EXPECT_EQ(names_[0], kNoTexture);
    ASSERT_NE(names_[1], kNoTexture);
    const TextureNames first = names_;
    // Names past the model's list are generated too, as the drawing expects 128.
    EXPECT_NE(names_[kMaxTextures - 1], 0u);

    uploadTextures(choices, names_, diagnostics_);
    // Slot 0 held kNoTexture, so the check starts at 1: every name from the first load other than
    // the one now in slot 1 must have been deleted by the reload.
    for (std::size_t i = 1; i < kMaxTextures; ++i) {
        if (first[i] != names_[1]) {
            EXPECT_FALSE(glIsTexture(first[i])) << i;
        }
    }
    EXPECT_EQ(uploaded(names_[1]).pixels, std::vector<std::uint32_t>{packRgba(1, 2, 3, 4)});

    releaseTextures(names_);
    // Releasing both deletes the textures and zeroes every slot.
    EXPECT_EQ(names_, TextureNames{});
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TextureUpload, LoadTexturesTakesTheModelsEmbeddedImages) {
    CharacterModel model;
    auto texture = std::make_unique<TEXTURE>("plimbo-embedded-only");
    ASSERT_TRUE(texture->allocatePixels(2, 2));
    texture->pixels = {1, 2, 3, 4};
    model.addTexture(std::move(texture));
    // Matches the texture added above, so slot 0 comes from the embedded pixels.
    model.addTextureName("plimbo-embedded-only");
    // A path that exists nowhere, giving kNoTexture in slot 1 and one diagnostic line that names
    // it.
    model.addTextureName("plimbo-nowhere/none.tga");
    loadTextures(model, names_, diagnostics_);
    // 2 x 2 is already a power of two, so the raw values 1 to 4 come back unscaled.
    EXPECT_EQ(uploaded(names_[0]).pixels, (std::vector<std::uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(names_[1], kNoTexture);
    EXPECT_EQ(diagnostics(), "plimbo-nowhere/none.tga: ファイルないよ\n");
}

}  // namespace
}  // namespace plimbo
