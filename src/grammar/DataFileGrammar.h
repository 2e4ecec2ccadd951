// The top level of the data-file language: per line, the indentation rule,
// the global settings keys, the section keywords that create nodes and set
// the parse state, and the hand-over of every other line to the attribute
// parser; after the last line, the finishing pass. One grammar serves one
// load and adds what it reads to the viewer's character model.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "data/DataFileInterpreter.h"
#include "grammar/LoadLimits.h"
#include "grammar/LoadSession.h"

namespace plimbo {

class PlimboViewerIF;
class TokenCursor;

namespace platform {
class MessageBoxService;
}

class DataFileGrammar final : public DataFileInterpreter {
  public:
    // `messageTables` are read in order by the finishing pass (the data-file
    // path + ".txt", then "data/message.txt", for a file load). Undefined
    // actions in them are reported through `messageBox`. Warnings about the
    // file go to `diagnostics`.
    DataFileGrammar(PlimboViewerIF& viewer, platform::MessageBoxService& messageBox,
                    std::vector<std::string> messageTables, const LoadLimits& limits = {},
                    std::FILE* diagnostics = stderr);

    void interpretLine(DataFileReader& reader, const std::string& keyword, int fieldCount) override;
    void finishLoad(DataFileReader& reader) override;

    const LoadSession& session() const { return session_; }

  private:
    bool applyGlobalKey(const std::string& keyword, TokenCursor& cursor);
    bool applySectionKeyword(const DataFileReader& reader, TokenCursor& cursor, int fieldCount);
    void setTimeline(std::int32_t first, std::int32_t last);

    platform::MessageBoxService& messageBox_;
    LoadSession session_;
};

}  // namespace plimbo
