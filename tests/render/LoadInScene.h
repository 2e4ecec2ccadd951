#pragma once

// Loads a character's data file into a scene the way the program does, and
// says why when it did not: the load failed, or it had to show a message box
// (a load the user would have been warned about is no good picture to
// compare against).

#include <string>

#include "SceneViewer.h"
#include "data/DataFileReader.h"
#include "grammar/CharacterLoad.h"
#include "support/FakePlatform.h"

namespace plimbo::test {

inline bool loadInScene(const std::string& path, SceneState& scene, std::string& error) {
    SceneViewer viewer(scene);
    testing::FakeMessageBox messageBox;
    DataFileReader reader;
    if (!loadCharacterData(reader, path, viewer, messageBox)) {
        error = "the data-file load failed";
        return false;
    }
    if (!messageBox.shown.empty()) {
        error = "the load showed a message box: " + messageBox.shown.front().text;
        return false;
    }
    return true;
}

}  // namespace plimbo::test
