// The XML tree reader: collects a document in memory (file or bytes) and
// parses it with twoPassParse into a caller's MyXML root, one node per
// element. Start-up reads "message.xml" with it; a reader lives for one load.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "xml/MyXML.h"
#include "xml/XmlHandler.h"
#include "xml/XmlLimits.h"

namespace plimbo {

class MyInternetClass2 : private XmlHandler {
  public:
    // Error and warning lines go to `diagnostics`.
    explicit MyInternetClass2(std::FILE* diagnostics = stderr, XmlLimits limits = {})
        : diagnostics_(diagnostics), limits_(limits) {}
    ~MyInternetClass2() override = default;
    MyInternetClass2(const MyInternetClass2&) = delete;
    MyInternetClass2& operator=(const MyInternetClass2&) = delete;

    void clearBuffer() { buffer_.clear(); }

    // Appends the file's contents to the buffer, taken in pieces of up to
    // 255 bytes; a NUL byte ends its piece (the rest of that piece is
    // skipped, reading goes on with the next). A UTF-16 document (see
    // looksLikeUtf16Document) read into an empty buffer goes in whole. False, with the buffer as it
    // was and a line on the diagnostics stream, when the file cannot be opened, is not a regular
    // file, fails to read, or would make the buffer longer than the document limit.
    bool readFile(const std::string& path);

    // Appends raw bytes (no NUL rule); false, with the buffer as it was, when
    // the result would be longer than the document limit.
    bool appendToBuffer(std::string_view bytes);

    // Parses the buffer into `root`, which is renamed "root tag" and receives
    // the document's elements as children (after any it already has). False,
    // with `root` untouched, when the buffer is empty or `root` is null; true
    // otherwise, well formed or not: on errors the error lines are printed
    // and the elements built before the error stay.
    bool parseInto(MyXML* root);

    const std::string& buffer() const { return buffer_; }
    int depth() const { return depth_; }

  private:
    void startElement(std::string_view name, const char* const* attributes) override;
    void endElement(std::string_view name) override;
    void characterData(std::string_view piece) override;
    void restartDocument() override;

    std::string buffer_;
    MyXML* current_ = nullptr;
    int depth_ = 0;
    std::FILE* diagnostics_;
    XmlLimits limits_;
    // The root of the running parse and what it held before, so a second
    // reading of the document can start from the same state.
    MyXML* root_ = nullptr;
    std::size_t rootChildren_ = 0;
    std::size_t rootTextSize_ = 0;
};

}  // namespace plimbo
