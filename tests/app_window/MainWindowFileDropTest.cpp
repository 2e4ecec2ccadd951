/*
 * Checks how loadDroppedFiles drives a loader it is given, using a loader that records every call.
 * Each dropped path goes to loadDataFile in drop order, with duplicates kept. After the last path,
 * reloadTextures is called once, even when every file failed. An empty drop makes no call at all.
 * The recording loader's model list grows only on successful loads, so a test can check both the
 * order of the calls and what the texture reload saw.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/FileDrop.h"

namespace plimbo {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Stands in for the character loader: a file either adds its parts or, when
// it fails, leaves the model as it was.
class ModelLoader final : public DroppedFileLoader {
  public:
    // The path is recorded before the failure check, so failed paths still show in calls. A path
    // in failing returns false and leaves model untouched.
    bool loadDataFile(const std::string& path) override {
        calls.push_back(path);
        if (failing.count(path) != 0) {
            return false;
        }
        model.push_back(path);
        return true;
    }
    void reloadTextures() override {
        calls.push_back("<textures>");
        // Copies model at reload time, so a test can check that the textures cover the whole
        // model, including what was there before the drop.
        texturesSeen = model;
    }

    std::set<std::string> failing;
    std::vector<std::string> calls;
    std::vector<std::string> model;
    std::vector<std::string> texturesSeen;
};

TEST(MainWindowFileDropTest, EveryFileInOrderThenTheTexturesOnce) {
    ModelLoader loader;
    loader.model = {"data.glj"};
    // The repeated "hat.glj" shows duplicates are not merged: three paths give three loads and
    // three model entries.
    const std::vector<std::string> paths = {"hat.glj", "/tmp/日本語/shoes.glj", "hat.glj"};
    const FileDropResult result = loadDroppedFiles(paths, loader);
    EXPECT_EQ(result.loaded, 3u);
    EXPECT_EQ(result.failed, 0u);
    EXPECT_THAT(loader.calls,
                ElementsAre("hat.glj", "/tmp/日本語/shoes.glj", "hat.glj", "<textures>"));
    // Each file adds to the one model; the textures are loaded for all of it.
    EXPECT_THAT(loader.texturesSeen,
                ElementsAre("data.glj", "hat.glj", "/tmp/日本語/shoes.glj", "hat.glj"));
}

TEST(MainWindowFileDropTest, AFailingFileIsSkippedAndTheRestStillLoad) {
    ModelLoader loader;
    loader.failing = {"missing.glj", "broken.glj"};
    const std::vector<std::string> paths = {"missing.glj", "a.glj", "broken.glj", "b.glj"};
    const FileDropResult result = loadDroppedFiles(paths, loader);
    EXPECT_EQ(result.loaded, 2u);
    EXPECT_EQ(result.failed, 2u);
    EXPECT_THAT(loader.calls,
                ElementsAre("missing.glj", "a.glj", "broken.glj", "b.glj", "<textures>"));
    EXPECT_THAT(loader.model, ElementsAre("a.glj", "b.glj"));
}

TEST(MainWindowFileDropTest, OnlyFailuresStillReloadAndAnEmptyDropDoesNothing) {
    ModelLoader loader;
    loader.failing = {"x"};
    const std::vector<std::string> one = {"x"};
    loadDroppedFiles(one, loader);
    EXPECT_THAT(loader.calls, ElementsAre("x", "<textures>"));

    ModelLoader idle;
    const FileDropResult result = loadDroppedFiles({}, idle);
    EXPECT_EQ(result.loaded + result.failed, 0u);
    EXPECT_THAT(idle.calls, IsEmpty());
}

}  // namespace
}  // namespace plimbo
