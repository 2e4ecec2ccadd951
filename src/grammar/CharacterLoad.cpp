/*
 * Builds the data-file grammar with the file's own message table followed by the shared one, then
 * passes it to the grammar-taking overload.
 */
#include "grammar/CharacterLoad.h"

#include "data/DataFileLoader.h"
#include "grammar/DataFileGrammar.h"

namespace plimbo {

bool loadCharacterData(DataFileReader& reader, const std::string& path, PlimboViewerIF& viewer,
                       platform::MessageBoxService& messageBox) {
    DataFileGrammar grammar(viewer, messageBox, {path + ".txt", kSharedMessageTable});
    return loadCharacterData(reader, path, viewer, grammar);
}

}  // namespace plimbo
