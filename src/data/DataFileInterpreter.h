// The grammar's side of the reading loop: it is handed every non-empty line
// before the end of the data (or the marker line) and is told when the last
// one has been read. The loop itself knows nothing of what lines mean.
#pragma once

#include <string>

namespace plimbo {

class DataFileReader;

class DataFileInterpreter {
  public:
    virtual ~DataFileInterpreter();

    // One line: `keyword` is its first word, the reader's cursor stands
    // after it, reader.lineText() is the whole (descrambled) line and
    // `fieldCount` its field count (words, plus one for the trailing line
    // end). May throw MYERRORCODE to fail the load.
    virtual void interpretLine(DataFileReader& reader, const std::string& keyword,
                               int fieldCount) = 0;

    // After the last line of a load that did not fail. The reader still holds
    // the file; the loader releases it when this returns.
    virtual void finishLoad(DataFileReader& reader) = 0;
};

}  // namespace plimbo
