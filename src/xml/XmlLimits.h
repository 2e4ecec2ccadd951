// Bounds on what one XML document may make the system build. Documents come
// from the network through the same code as "message.xml", so size, nesting,
// element count and the bytes handed to the handlers are all capped.
#pragma once

#include <cstddef>

namespace plimbo {

struct XmlLimits {
    // Longest document accepted, before any conversion.
    std::size_t maxDocumentBytes = std::size_t{8} << 20;
    // Deepest element nesting; a deeper element stops the reading.
    int maxDepth = 256;
    // Most elements per reading.
    std::size_t maxElements = 100000;
    // Most bytes of character data and attribute names and values handed to
    // the handlers per reading. Entity and default-attribute expansion can
    // make this far larger than the document; ordinary documents stay below
    // the document size times three (the growth of a conversion to UTF-8).
    std::size_t maxDeliveredBytes = std::size_t{32} << 20;
};

}  // namespace plimbo
