/*
 * Tests texture lookup: for each name it tries a file under the name's base name, then an embedded
 * record under the full name, then a file under the full name. It reports each failure to a
 * diagnostics stream and sizes each upload to powers of two. FakeSources supplies the two lookup
 * callbacks from memory and logs every call in order, so the tests can check which sources were
 * tried. CapturedStream collects the diagnostics text. The last test runs the model's own sources
 * against a real TGA file in a temporary working directory.
 */
#include "render/TextureLookup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "TempDir.h"
#include "TgaBuilder.h"
#include "render/TgaReader.h"

namespace plimbo {
namespace {

using testing::ElementsAre;

// Collects what the lookup writes to its diagnostics stream.
class CapturedStream {
  public:
    // open_memstream grows its own buffer and updates buffer_ and size_ as the stream is flushed
    // or closed.
    CapturedStream() : file_(open_memstream(&buffer_, &size_)) {}
    // The buffer is allocated by open_memstream, so it is released with free after the stream is
    // closed.
    ~CapturedStream() {
        close();
        std::free(buffer_);
    }
    CapturedStream(const CapturedStream&) = delete;
    CapturedStream& operator=(const CapturedStream&) = delete;

    std::FILE* file() const { return file_; }
    // Closing first flushes everything written into buffer_ and size_; nothing can be written
    // through file() afterwards.
    std::string text() {
        close();
        return buffer_ != nullptr ? std::string(buffer_, size_) : std::string();
    }

  private:
    void close() {
        if (file_ != nullptr) {
            std::fclose(file_);
            file_ = nullptr;
        }
    }
    char* buffer_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* file_;
};

// Fills width * height pixels with the same value; the product is formed in int before the cast.
TextureImage solid(std::int32_t width, std::int32_t height, std::uint32_t pixel) {
    return TextureImage{
        width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width * height), pixel)};
}

// The pixel count need not match width * height, which lets a test build a record too short for
// its size.
TEXTURE record(std::string name, std::int32_t width, std::int32_t height,
               std::vector<std::uint32_t> pixels) {
    TEXTURE texture(std::move(name));
    texture.width = width;
    texture.height = height;
    texture.pixels = std::move(pixels);
    return texture;
}

// Files and records held in memory; every attempt is logged in order.
class FakeSources {
  public:
    // Stored as a successful read, returned unchanged each time the path is asked for.
    void addFile(const std::string& path, TextureImage image) {
        TgaReadResult result;
        result.image = std::move(image);
        files_[path] = std::move(result);
    }
    void addBrokenFile(const std::string& path) {
        files_[path] = TgaReadResult::fail(TgaFailure::kMalformed, "the header is cut short");
    }

    // Both callbacks capture this, so the FakeSources must outlive the sources returned; an
    // unknown path gives a kCannotOpen failure.
    TextureSources sources() {
        return TextureSources{[this](const std::string& path) {
                                  log.push_back("file " + path);
                                  const auto found = files_.find(path);
                                  return found != files_.end()
                                             ? found->second
                                             : TgaReadResult::fail(TgaFailure::kCannotOpen,
                                                                   "cannot open");
                              },
                              [this](const std::string& name) -> TEXTURE* {
                                  log.push_back("record " + name);
                                  for (TEXTURE& record : records) {
                                      if (record.name == name) {
                                          return &record;
                                      }
                                  }
                                  return nullptr;
                              }};
    }

    // The lookup keeps pointers into this vector, and adding or removing records would invalidate
    // them.
    std::vector<TEXTURE> records;  // not resized once the lookup runs
    std::vector<std::string> log;

  private:
    std::map<std::string, TgaReadResult> files_;
};

TEST(TextureLookup, TriesTheBaseNameThenTheRecordThenTheFullName) {
    struct Case {
        const char* what;
        bool baseFile, record, fullFile;
        TextureSource expected;
        std::vector<std::string> log;
    };
    // The full log when no source stops the search: base-name file, record under the full name,
    // then full-name file.
    const std::vector<std::string> all = {"file skin.tga", "record tex/skin.tga",
                                          "file tex/skin.tga"};
    // A found base-name file still looks up the record, whose pixels it replaces when one exists;
    // a found record ends the search before the full-name file is read.
    const Case cases[] = {
        {"nothing", false, false, false, TextureSource::kMissing, all},
        {"only the full name", false, false, true, TextureSource::kFullNameFile, all},
        {"record",
         false,
         true,
         true,
         TextureSource::kEmbeddedRecord,
         {"file skin.tga", "record tex/skin.tga"}},
        {"base name",
         true,
         false,
         true,
         TextureSource::kBaseNameFile,
         {"file skin.tga", "record tex/skin.tga"}},
    };
    for (const Case& c : cases) {
        FakeSources fake;
        if (c.baseFile) {
            fake.addFile("skin.tga", solid(1, 1, 1));
        }
        if (c.fullFile) {
            fake.addFile("tex/skin.tga", solid(1, 1, 3));
        }
        if (c.record) {
            fake.records.push_back(record("tex/skin.tga", 1, 1, {2}));
        }
        const std::string names[] = {"tex/skin.tga"};
        CapturedStream diagnostics;
        const std::vector<TextureChoice> choices =
            lookUpTextures(names, fake.sources(), diagnostics.file());
        ASSERT_EQ(choices.size(), 1u);
        EXPECT_EQ(choices[0].source, c.expected) << c.what;
        EXPECT_EQ(fake.log, c.log) << c.what;
        // Only a texture found in no source writes its diagnostic line.
        EXPECT_EQ(diagnostics.text(),
                  c.expected == TextureSource::kMissing ? "tex/skin.tga: ファイルないよ\n" : "")
            << c.what;
    }
}

// The 2 x 1 file of 7s replaces the 1 x 1 record of 5 in place, and the choice points at that
// record rather than holding its own copy.
TEST(TextureLookup, AFileOverEmbeddedPixelsBecomesTheRecordsPixels) {
    FakeSources fake;
    fake.addFile("skin.tga", solid(2, 1, 7));
    fake.records.push_back(record("skin.tga", 1, 1, {5}));
    const std::string names[] = {"skin.tga"};
    const std::vector<TextureChoice> choices = lookUpTextures(names, fake.sources());
    ASSERT_EQ(choices.size(), 1u);
    const TEXTURE& record = fake.records[0];
    EXPECT_EQ(choices[0].source, TextureSource::kBaseNameFile);
    EXPECT_EQ(choices[0].record, &record);
    EXPECT_EQ(record.width, 2);
    EXPECT_EQ(record.height, 1);
    EXPECT_THAT(record.pixels, ElementsAre(7, 7));
    EXPECT_THAT(choices[0].pixels(), ElementsAre(7, 7));
    // A name without a directory is one file: it is not read a second time.
    EXPECT_THAT(fake.log, ElementsAre("file skin.tga", "record skin.tga"));
}

// A 3 x 5 image uploads as 4 x 8 and needs scaling. A missing name gets all zero sizes and no
// pixels.
TEST(TextureLookup, UploadSizesArePowersOfTwo) {
    FakeSources fake;
    fake.addFile("a.tga", solid(3, 5, 1));
    fake.addFile("b.tga", solid(4, 4, 1));
    fake.records.push_back(record("c", 1, 1, {9}));
    const std::string names[] = {"a.tga", "b.tga", "c", "missing.tga"};
    CapturedStream diagnostics;
    const std::vector<TextureChoice> choices =
        lookUpTextures(names, fake.sources(), diagnostics.file());
    ASSERT_EQ(choices.size(), 4u);
    struct Expected {
        std::int32_t width, height, uploadWidth, uploadHeight;
        bool scaled;
    };
    const Expected expected[] = {
        {3, 5, 4, 8, true}, {4, 4, 4, 4, false}, {1, 1, 1, 1, false}, {0, 0, 0, 0, false}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(choices[i].width, expected[i].width) << names[i];
        EXPECT_EQ(choices[i].height, expected[i].height) << names[i];
        EXPECT_EQ(choices[i].uploadWidth, expected[i].uploadWidth) << names[i];
        EXPECT_EQ(choices[i].uploadHeight, expected[i].uploadHeight) << names[i];
        EXPECT_EQ(choices[i].needsScaling(), expected[i].scaled) << names[i];
        EXPECT_EQ(choices[i].pixels().size(),
                  static_cast<std::size_t>(expected[i].width * expected[i].height));
    }
    EXPECT_EQ(diagnostics.text(), "missing.tga: ファイルないよ\n");

    // powerOfTwoAtLeast keeps a side that already is a power of two and otherwise rounds it up, so
    // 255 gives 256 and 257 gives 512.
    const std::int32_t sides[][2] = {{1, 1},     {2, 2},         {3, 4},
                                     {5, 8},     {255, 256},     {256, 256},
                                     {257, 512}, {16383, 16384}, {16384, 16384}};
    for (const auto& side : sides) {
        EXPECT_EQ(powerOfTwoAtLeast(side[0]), side[1]) << side[0];
    }
}

// A broken base-name file is reported with its reason and the search goes on to the record. A
// record whose pixels do not fill its size is reported and skipped, leaving the name missing.
TEST(TextureLookup, BrokenSourcesAreReportedAndSkipped) {
    FakeSources fake;
    fake.addBrokenFile("skin.tga");
    fake.records.push_back(record("tex/skin.tga", 1, 1, {4}));
    fake.records.push_back(record("tex/bad.tga", 2, 2, {4}));  // holds 1 pixel of 4
    const std::string names[] = {"tex/skin.tga", "tex/bad.tga"};
    CapturedStream diagnostics;
    const std::vector<TextureChoice> choices =
        lookUpTextures(names, fake.sources(), diagnostics.file());
    ASSERT_EQ(choices.size(), 2u);
    EXPECT_EQ(choices[0].source, TextureSource::kEmbeddedRecord);
    EXPECT_TRUE(choices[1].missing());
    EXPECT_EQ(diagnostics.text(),
              "skin.tga: the header is cut short\n"
              "tex/bad.tga: embedded image of 2 x 2 holds 1 pixels\n"
              "tex/bad.tga: ファイルないよ\n");
}

// 130 names are given, but only the first kMaxTextures (128) are looked up.
TEST(TextureLookup, OnlyTheFirst128NamesAreLoadedAndBackslashIsNoSeparator) {
    FakeSources fake;
    std::vector<std::string> names(130, "dir\\skin.tga");
    CapturedStream diagnostics;
    const std::vector<TextureChoice> choices =
        lookUpTextures(names, fake.sources(), diagnostics.file());
    EXPECT_EQ(choices.size(), kMaxTextures);
    // Two attempts per name: since backslash is not a separator, each name is its own base name,
    // and the full-name file is not read a second time.
    EXPECT_EQ(fake.log.size(), 2 * kMaxTextures);
    const std::string text = diagnostics.text();
    // One missing-file line for each of the 128 names looked up.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 128);
    EXPECT_EQ(fake.log[0], "file dir\\skin.tga");
    EXPECT_EQ(fake.log[1], "record dir\\skin.tga");
}

// Moves into a directory for one test and back out at its end.
class WorkingDirectory {
  public:
    // Changes the working directory of the whole process; the destructor restores the previous
    // one.
    explicit WorkingDirectory(const std::filesystem::path& path)
        : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(path);
    }
    ~WorkingDirectory() { std::filesystem::current_path(previous_); }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

  private:
    std::filesystem::path previous_;
};

TEST(TextureLookup, TheModelsSourcesReadFilesFromTheWorkingDirectory) {
    test::TempDir dir;
    // A 32-bit, 3 x 5 image whose 15 pixels all carry the same value.
    test::TgaBuilder tga{.width = 3, .height = 5, .depth = 32, .descriptor = 0x08};
    for (int i = 0; i < 15; ++i) {
        tga.pixels({0x80C80000});
    }
    dir.write("skin.tga", tga.bytes());
    CharacterModel model;
    model.addTexture(std::make_unique<TEXTURE>(record("tex/skin.tga", 1, 1, {0})));
    model.addTexture(std::make_unique<TEXTURE>(record("face", 1, 1, {9})));
    // Only these names are looked up; the records above are what the record callback searches.
    model.addTextureName("tex/skin.tga");
    model.addTextureName("face");

    // From inside the temporary directory, the base name "skin.tga" resolves to the file just
    // written.
    const WorkingDirectory inside(dir.path());
    const std::vector<TextureChoice> choices =
        lookUpTextures(model.textureNames, modelTextureSources(model));
    ASSERT_EQ(choices.size(), 2u);
    EXPECT_EQ(choices[0].source, TextureSource::kBaseNameFile);
    const TEXTURE& skin = *model.textures[0];
    EXPECT_EQ(choices[0].record, &skin);
    EXPECT_EQ(skin.width, 3);
    EXPECT_EQ(skin.height, 5);
    // The file's 3 x 5 pixels replace the record's single pixel; its upload is then rounded up to
    // 4 x 8.
    EXPECT_EQ(skin.pixels, std::vector<std::uint32_t>(15, packRgba(100, 0, 0, 128)));
    EXPECT_EQ(choices[0].uploadWidth, 4);
    EXPECT_EQ(choices[0].uploadHeight, 8);
    // No file is named "face", so its embedded record is used as it stands.
    EXPECT_EQ(choices[1].source, TextureSource::kEmbeddedRecord);
    EXPECT_EQ(choices[1].record, model.textures[1].get());
}

}  // namespace
}  // namespace plimbo
