// Arbitrary bytes through the tree reader: both readings, every conversion
// and the tree handlers, into a fresh root each time.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "xml/MyInternetClass2.h"
#include "xml/XmlLookup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::FILE* const sink = std::fopen("/dev/null", "w");
    plimbo::XmlLimits limits;
    limits.maxDocumentBytes = 1 << 20;
    limits.maxDeliveredBytes = 4 << 20;
    plimbo::MyInternetClass2 reader(sink, limits);
    reader.appendToBuffer(std::string_view(reinterpret_cast<const char*>(data), size));
    plimbo::MyXML root;
    reader.parseInto(&root);
    // Walk what was built the way the action player does.
    const plimbo::MyXML* plimbo = plimbo::findNode(&root, "plimbo");
    if (plimbo != nullptr) {
        for (const auto& child : plimbo->children()) {
            static_cast<void>(plimbo::attributeValue("name", child.get()));
        }
    }
    root.dump(sink);
    return 0;
}
