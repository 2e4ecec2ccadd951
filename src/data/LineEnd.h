// How a line delivered by DataFileReader::readLine ended. A CR LF pair is one
// line feed; a 0xFF byte counts as the end of the data.
#pragma once

namespace plimbo {

enum class LineEnd {
    LineFeed,
    CarriageReturn,
    EndOfData,
};

}  // namespace plimbo
