/*
 * Collects XML bytes into buffer_ and builds a MyXML tree from them as the private XmlHandler that
 * twoPassParse calls. parseInto records the root's child count and text length. The callbacks then
 * move current_ down and up the tree, appending nodes and text. restartDocument cuts the root back
 * to that record before a second reading.
 */
#include "xml/MyInternetClass2.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/FileDescriptor.h"
#include "xml/CharacterData.h"
#include "xml/CodePageConversion.h"
#include "xml/TwoPassParse.h"

namespace plimbo {
namespace {

constexpr std::size_t kPieceBytes = 255;

using platform::FileDescriptor;

}  // namespace

bool MyInternetClass2::appendToBuffer(std::string_view bytes) {
    // Testing bytes.size() first keeps the subtraction from wrapping. With a limit of 100, 90
    // bytes held and 20 more, 90 > 80 rejects them.
    if (bytes.size() > limits_.maxDocumentBytes ||
        buffer_.size() > limits_.maxDocumentBytes - bytes.size()) {
        std::fprintf(diagnostics_, "XML document longer than %zu bytes; not read\n",
                     limits_.maxDocumentBytes);
        return false;
    }
    buffer_.append(bytes);
    return true;
}

bool MyInternetClass2::readFile(const std::string& path) {
    // O_NONBLOCK keeps a FIFO from blocking the open; it is rejected below.
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0) {
        std::fprintf(diagnostics_, "Cannot open \"%s\": %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        std::fprintf(diagnostics_, "Cannot read \"%s\": not a regular file\n", path.c_str());
        return false;
    }
    std::string bytes;
    std::array<char, 64 * 1024> chunk{};
    while (true) {
        const ssize_t count = ::read(file.get(), chunk.data(), chunk.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            std::fprintf(diagnostics_, "Cannot read \"%s\": %s\n", path.c_str(),
                         std::strerror(errno));
            return false;
        }
        if (count == 0) {
            break;
        }
        // bytes never exceeds the limit, so this cannot wrap. It bounds the file alone;
        // appendToBuffer then bounds the buffer's total.
        if (static_cast<std::size_t>(count) > limits_.maxDocumentBytes - bytes.size()) {
            std::fprintf(diagnostics_, "XML document longer than %zu bytes; not read\n",
                         limits_.maxDocumentBytes);
            return false;
        }
        bytes.append(chunk.data(), static_cast<std::size_t>(count));
    }
    const std::size_t before = buffer_.size();
    // Only into an empty buffer; otherwise a UTF-16 file goes through the piece rule and each
    // piece is cut at its first NUL.
    if (buffer_.empty() && looksLikeUtf16Document(bytes)) {
        // Every other byte of UTF-16 text is NUL: the document goes whole.
        return appendToBuffer(bytes);
    }
    // Other files go in pieces of 255 bytes appended as C strings: a NUL
    // inside a piece ends it.
    for (std::size_t at = 0; at < bytes.size(); at += kPieceBytes) {
        // A 600-byte file gives pieces at 0, 255 and 510. A NUL at offset 300 keeps bytes 255 to
        // 299, and reading resumes at 510. With no NUL, find gives npos and the piece stays whole.
        const std::string_view piece = std::string_view(bytes).substr(at, kPieceBytes);
        if (!appendToBuffer(piece.substr(0, piece.find('\0')))) {
            // Removes this file's pieces already appended.
            buffer_.resize(before);
            return false;
        }
    }
    return true;
}

bool MyInternetClass2::parseInto(MyXML* root) {
    if (buffer_.empty() || root == nullptr) {
        return false;
    }
    root->setName("root tag");
    root_ = root;
    // Lets restartDocument drop what a first reading added when the document is read again.
    rootChildren_ = root->children().size();
    rootTextSize_ = root->text().size();
    current_ = root;
    TwoPassSettings settings;
    settings.formats = kTreeErrorFormats;
    settings.diagnostics = diagnostics_;
    settings.limits = limits_;
    // Its outcome is not checked, so malformed or stopped documents also return true.
    twoPassParse(buffer_, *this, settings);
    current_ = root;
    root_ = nullptr;
    return true;
}

void MyInternetClass2::startElement(std::string_view name, const char* const* attributes) {
    // Counted before the null check so that endElement's decrement stays balanced.
    ++depth_;
    const std::string lowered = lowerCaseElementName(name);
    if (current_ == nullptr) {
        return;
    }
    MyXML* node = current_->addChild(std::make_unique<MyXML>(lowered));
    current_ = node;
    // Expat passes name/value pairs ending in a null; the loop also stops at a pair without a
    // value.
    for (const char* const* pair = attributes;
         pair != nullptr && pair[0] != nullptr && pair[1] != nullptr; pair += 2) {
        node->addAttribute(pair[0], pair[1]);
    }
}

void MyInternetClass2::endElement(std::string_view /*name*/) {
    // Never above the root: the caller's root may itself sit in a larger tree.
    if (current_ != nullptr && current_ != root_) {
        current_ = current_->parentNode();
    }
    --depth_;
}

void MyInternetClass2::characterData(std::string_view piece) {
    if (isDroppedPiece(piece)) {
        return;
    }
    // Converted first, because replaceBackslashN expects code page 932 bytes.
    std::string text = xmlTextToCp932(piece);
    replaceBackslashN(text);
    if (current_ != nullptr) {
        current_->appendText(text);
    }
}

void MyInternetClass2::restartDocument() {
    if (root_ != nullptr) {
        root_->truncate(rootChildren_, rootTextSize_);
    }
    current_ = root_;
    depth_ = 0;
}

}  // namespace plimbo
