// The default character through the program's own loader: assets/default/
// data.glj read with loadCharacterData into a test viewer, its sounds
// decoded into a sound bank, its message table attached and "message.xml"
// read by the XML layer, then checked as the viewer will use them.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "CountingAudioOutput.h"
#include "data/DataFileReader.h"
#include "grammar/CharacterLoad.h"
#include "support/FakePlatform.h"
#include "support/ReadFile.h"
#include "support/TestViewer.h"
#include "xml/MyInternetClass2.h"
#include "xml/XmlLookup.h"

namespace plimbo {
namespace {

namespace fs = std::filesystem;

const fs::path kFolder = fs::path(PLIMBO_SOURCE_DIR) / "assets" / "default";

using plimbo::testing::readFile;

// The character's files name each other relative to its folder, as the
// program sees them when it runs there.
class FolderAsWorkingDirectory {
  public:
    explicit FolderAsWorkingDirectory(const fs::path& folder) : previous_(fs::current_path()) {
        fs::current_path(folder);
    }
    ~FolderAsWorkingDirectory() { fs::current_path(previous_); }
    FolderAsWorkingDirectory(const FolderAsWorkingDirectory&) = delete;
    FolderAsWorkingDirectory& operator=(const FolderAsWorkingDirectory&) = delete;

  private:
    fs::path previous_;
};

struct LoadedCharacter {
    testing::TestViewer viewer;
    testing::TestWindow window;
    testing::FakeMessageBox messageBox;
    assets::CountingAudioOutput audio;
    MyXML messageTree;
    bool loaded = false;
    bool messageXmlRead = false;
};

class DefaultCharacterLoad : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        character_ = std::make_unique<LoadedCharacter>();
        LoadedCharacter& c = *character_;
        c.viewer.window = &c.window;
        ASSERT_EQ(openSoundDevice(c.viewer.sounds, c.audio), platform::AudioOpenResult::Opened);
        const FolderAsWorkingDirectory inFolder(kFolder);
        DataFileReader reader;
        c.loaded = loadCharacterData(reader, "data.glj", c.viewer, c.messageBox);
        c.viewer.model.applyEquipment();
        MyInternetClass2 xml;
        c.messageXmlRead = xml.readFile("message.xml") && xml.parseInto(&c.messageTree);
    }
    static void TearDownTestSuite() {
        if (character_) {
            releaseSoundDevice(character_->viewer.sounds);
        }
        character_.reset();
    }
    void SetUp() override { ASSERT_TRUE(character_->loaded) << "data.glj did not load"; }

    static const testing::TestViewer& viewer() { return character_->viewer; }
    static const CharacterModel& model() { return character_->viewer.model; }
    static const AnimationManager& animation() { return character_->viewer.animation; }

    // The defined actions: those an "anim" line gave a number.
    static std::vector<const ActionRecord*> definedActions() {
        std::vector<const ActionRecord*> defined;
        for (const ActionRecord& action : animation().actions) {
            if (action.number >= 0) {
                defined.push_back(&action);
            }
        }
        return defined;
    }

    static std::unique_ptr<LoadedCharacter> character_;
};
std::unique_ptr<LoadedCharacter> DefaultCharacterLoad::character_;

TEST_F(DefaultCharacterLoad, LoadsCleanlyWithTheProgramsTitle) {
    EXPECT_TRUE(character_->messageBox.shown.empty())
        << "a message box was shown: " << character_->messageBox.shown.front().text;
    EXPECT_FALSE(viewer().loading);
    ASSERT_FALSE(character_->window.titles.empty());
    EXPECT_EQ(character_->window.titles.back(), "Plimbo ぷりんぼ");
    EXPECT_EQ(viewer().geometry.windowWidth, 240);
    EXPECT_EQ(viewer().geometry.windowHeight, 320);
    // The file brings its own camera; the loader makes none of its own.
    const CAMERA* camera = model().cameraAt(model().activeCamera);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->name, "persp");
    EXPECT_EQ(model().cameras.size(), 1u);
}

TEST_F(DefaultCharacterLoad, EveryActionLiesInsideTheTimeline) {
    const ViewControl& view = viewer().view;
    EXPECT_EQ(view.startFrame, 1);
    EXPECT_GT(view.endFrame, view.startFrame);
    const auto defined = definedActions();
    ASSERT_GE(defined.size(), 10u);
    for (const ActionRecord* action : defined) {
        SCOPED_TRACE(action->name);
        EXPECT_GE(action->startFrame, view.startFrame);
        EXPECT_LT(action->startFrame, action->endFrame);
        EXPECT_LE(action->endFrame, view.endFrame);
    }
    // The idle loop, the mail reaction and the opening greeting.
    for (const int required : {0, 98, 99}) {
        EXPECT_GT(animation().actions[static_cast<std::size_t>(required)].endFrame, 0)
            << "action " << required;
    }
    // Random actions are 1 to randomMax; one missing would fall back to idle.
    ASSERT_GE(animation().randomMax, 1);
    for (int n = 1; n <= animation().randomMax; ++n) {
        EXPECT_EQ(animation().actions[static_cast<std::size_t>(n)].number, n) << "action " << n;
    }
}

TEST_F(DefaultCharacterLoad, EveryActionSoundDecodesIntoItsSlot) {
    std::set<std::int32_t> slots;
    for (const ActionRecord* action : definedActions()) {
        SCOPED_TRACE(action->name + " " + action->soundFile);
        ASSERT_FALSE(action->soundFile.empty());
        ASSERT_GE(action->soundSlot, 0);
        ASSERT_LT(action->soundSlot, kSoundSlotCount);
        EXPECT_TRUE(isSoundLoaded(action->soundSlot, viewer().sounds));
        slots.insert(action->soundSlot);
    }
    // One buffer per action line (a shared file is decoded once per line);
    // nothing else was handed to the output.
    EXPECT_EQ(character_->audio.formats.size(), definedActions().size());
    for (const platform::PcmFormat& format : character_->audio.formats) {
        EXPECT_EQ(format.channels, 1);
        EXPECT_EQ(format.bitsPerSample, 16);
    }
}

TEST_F(DefaultCharacterLoad, PickProxiesPlayActionsAndEquipmentNever) {
    int proxies = 0;
    for (const auto& mesh : model().meshes) {
        if (mesh->pickingName.empty()) {
            continue;
        }
        SCOPED_TRACE(mesh->name);
        // Drawn only in the pick pass, never in the picture.
        EXPECT_FALSE(mesh->shown && mesh->pickingName != "none");
        if (mesh->pickingName == "none") {
            EXPECT_LT(animation().findActionByName(mesh->pickingName), 0);
            continue;
        }
        ++proxies;
        EXPECT_GE(animation().findActionByName(mesh->pickingName), 0)
            << "no action named " << mesh->pickingName;
    }
    EXPECT_EQ(proxies, 4) << "head, belly and both hands";
}

TEST_F(DefaultCharacterLoad, EquipmentItemsNameExistingMeshes) {
    ASSERT_NE(model().equipmentRoot, nullptr);
    int items = 0;
    std::set<std::string> shownByDefault;
    model().equipmentRoot->forEachItem(
        [&](const EquipmentItem& item, const EquipmentCategory& category) {
            ++items;
            for (const std::string& name : item.meshNames) {
                EXPECT_GE(model().findMesh(name), 0) << "an item names no mesh " << name;
                if (category.selected.count(item.name) != 0) {
                    shownByDefault.insert(name);
                }
            }
        });
    EXPECT_GE(items, 8);
    // The default selection: exactly the meshes of selected items are shown.
    model().equipmentRoot->forEachItem([&](const EquipmentItem& item, const EquipmentCategory&) {
        for (const std::string& name : item.meshNames) {
            const MESH* mesh = model().meshAt(model().findMesh(name));
            ASSERT_NE(mesh, nullptr);
            EXPECT_EQ(mesh->shown, shownByDefault.count(name) != 0) << name;
        }
    });
}

TEST_F(DefaultCharacterLoad, EveryMessageTableLineAttaches) {
    // Lines the table reader takes: those starting with a digit or "-".
    int actionLines = 0;
    int greetingLines = 0;
    std::istringstream table(readFile(kFolder / "data.glj.txt"));
    for (std::string line; std::getline(table, line);) {
        if (!line.empty() && line[0] == '-') {
            ++greetingLines;
        } else if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) {
            ++actionLines;
        }
    }
    std::size_t attached = 0;
    for (const ActionRecord* action : definedActions()) {
        attached += action->messages.size();
        for (const MessageEntry& message : action->messages) {
            EXPECT_GT(message.seconds, 0) << action->name;
            EXPECT_TRUE(message.hour == -1 || (message.hour >= 0 && message.hour <= 23));
            EXPECT_FALSE(message.text.empty());
        }
    }
    EXPECT_EQ(attached, static_cast<std::size_t>(actionLines));
    EXPECT_TRUE(character_->messageBox.shown.empty()) << "a line for an undefined action";
    // The greeting waits for the first action.
    EXPECT_EQ(greetingLines, 1);
    EXPECT_FALSE(viewer().pending.empty());
    EXPECT_GT(viewer().pendingSeconds, 0);
}

TEST_F(DefaultCharacterLoad, MessageXmlSequencesPlayInsideTheTimeline) {
    ASSERT_TRUE(character_->messageXmlRead);
    const MyXML* plimbo = findNode(&character_->messageTree, "plimbo");
    ASSERT_NE(plimbo, nullptr);
    std::set<std::string> names;
    int sequences = 0;
    for (const auto& child : plimbo->children()) {
        if (child->name() != "sequence") {
            continue;
        }
        ++sequences;
        const char* start = attributeValue("start", child.get());
        const char* end = attributeValue("end", child.get());
        ASSERT_TRUE(start != nullptr && end != nullptr);
        EXPECT_GE(std::atoi(start), viewer().view.startFrame);
        EXPECT_LT(std::atoi(start), std::atoi(end));
        EXPECT_LE(std::atoi(end), viewer().view.endFrame);
        if (const char* name = attributeValue("name", child.get())) {
            names.insert(name);
        }
        // A pick sequence starts when its mesh is clicked, and the renderer
        // asks the player only when the mesh's picking name is an action.
        if (const char* pick = attributeValue("pick", child.get())) {
            const MESH* mesh = model().meshAt(model().findMesh(pick));
            ASSERT_NE(mesh, nullptr) << pick;
            EXPECT_GE(animation().findActionByName(mesh->pickingName), 0) << pick;
        }
    }
    EXPECT_GE(sequences, 3);
    const MyXML* randomActions = findNode(&character_->messageTree, "randomaction");
    ASSERT_NE(randomActions, nullptr);
    std::set<std::string> chosen;
    for (const auto& entry : randomActions->children()) {
        const char* name = attributeValue("name", entry.get());
        ASSERT_NE(name, nullptr);
        if (names.count(name) != 0) {
            chosen.insert(name);
        }
    }
    EXPECT_EQ(chosen, names) << "a named sequence the random choice never reaches";
}

}  // namespace
}  // namespace plimbo
