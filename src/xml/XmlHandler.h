// What twoPassParse hands a document to, in document order and in UTF-8:
// element starts with their attribute pairs, element ends, character-data
// pieces, and the notice that the document will be read again from its start.
#pragma once

#include <string_view>

namespace plimbo {

class XmlHandler {
  public:
    virtual ~XmlHandler() = default;

    // `attributes` is the parser's array: name, value, name, value, ...,
    // null (use findAttribute / attributeNumber on it). Valid during the call.
    virtual void startElement(std::string_view name, const char* const* attributes) = 0;
    virtual void endElement(std::string_view name) = 0;
    // One piece of character data. The parser splits text at line breaks
    // (each line break is a piece "\n" of its own) and at references.
    virtual void characterData(std::string_view piece) = 0;
    // The first reading failed on the document's encoding and the document
    // will be delivered again from its start: forget what the first reading
    // delivered so nothing is built twice.
    virtual void restartDocument() = 0;
};

}  // namespace plimbo
