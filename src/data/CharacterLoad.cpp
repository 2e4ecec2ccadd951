/*
 * Loads a character's data through the generic loader with a DataFileGrammar given the path plus
 * ".txt" and the shared message table.
 */
#include "data/CharacterLoad.h"

#include "data/DataFileGrammar.h"
#include "data/DataFileLoader.h"

namespace plimbo {

bool loadCharacterData(DataFileReader& reader, const std::string& path, PlimboViewerIF& viewer,
                       platform::MessageBoxService& messageBox) {
    DataFileGrammar grammar(viewer, messageBox, {path + ".txt", kSharedMessageTable});
    return loadCharacterData(reader, path, viewer, grammar);
}

}  // namespace plimbo
