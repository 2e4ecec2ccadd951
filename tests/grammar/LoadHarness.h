// Loads data-file text through the grammar into a test viewer, the way a
// file load does but from memory, and keeps the warnings it wrote.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "data/DataFileLoader.h"
#include "data/DataFileReader.h"
#include "grammar/DataFileGrammar.h"
#include "support/FakePlatform.h"
#include "support/TestViewer.h"

namespace plimbo::testing {

// Captures what is written to a FILE* in memory.
class CapturedStream {
  public:
    CapturedStream() : stream_(open_memstream(&buffer_, &size_)) {}
    ~CapturedStream() {
        std::fclose(stream_);
        std::free(buffer_);
    }
    CapturedStream(const CapturedStream&) = delete;
    CapturedStream& operator=(const CapturedStream&) = delete;

    std::FILE* stream() const { return stream_; }
    std::string text() {
        std::fflush(stream_);
        return std::string(buffer_, size_);
    }

  private:
    char* buffer_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* stream_;
};

struct LoadHarness {
    TestViewer viewer;
    FakeMessageBox messageBox;
    std::string warnings;  // of the last load

    // Loads `text` stored in `mode` (plain text unless told) and finishes the
    // load; message tables are read only when given.
    void load(std::string_view text, DataFileMode mode = DataFileMode::Plain,
              std::vector<std::string> messageTables = {}, const LoadLimits& limits = {}) {
        CapturedStream diagnostics;
        DataFileReader reader;
        reader.openBuffer(std::span<const char>(text.data(), text.size()), mode);
        DataFileGrammar grammar(viewer, messageBox, std::move(messageTables), limits,
                                diagnostics.stream());
        readDataFileLines(reader, viewer, grammar);
        grammar.finishLoad(reader);
        warnings = diagnostics.text();
    }

    CharacterModel& model() { return viewer.model; }
    MESH& mesh(std::size_t index) { return *viewer.model.meshes.at(index); }
    JOINT& joint(std::size_t index) { return *viewer.model.joints.at(index); }
};

}  // namespace plimbo::testing
