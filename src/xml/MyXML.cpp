/*
 * Implements the owning MyXML tree: adding children and attributes, cutting a node back after a
 * parse, and a teardown and a pre-order dump that both use an explicit stack instead of recursion.
 */
#include "xml/MyXML.h"

#include <utility>

namespace plimbo {

MyXML::~MyXML() {
    // Each popped node hands its children to pending before it is destroyed, so its own destructor
    // finds children_ empty and never recurses.
    std::vector<std::unique_ptr<MyXML>> pending = std::move(children_);
    while (!pending.empty()) {
        std::unique_ptr<MyXML> node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node->children_) {
            pending.push_back(std::move(child));
        }
        node->children_.clear();
    }
}

MyXML* MyXML::addChild(std::unique_ptr<MyXML> child) {
    if (!child) {
        return nullptr;
    }
    child->parent_ = this;
    children_.push_back(std::move(child));
    return children_.back().get();
}

void MyXML::addAttribute(std::string_view name, std::string_view value) {
    attributes_.push_back(std::make_unique<Attribute>(std::string(name), std::string(value)));
}

void MyXML::truncate(std::size_t count, std::size_t textSize) {
    if (count < children_.size()) {
        // Dropped children are destroyed here, each by the same non-recursive teardown; a count at
        // or above the size changes nothing.
        children_.resize(count);
    }
    if (textSize < text_.size()) {
        text_.resize(textSize);
    }
}

void MyXML::dump(std::FILE* out) const {
    static constexpr const char* kRule = "---------------------------------------\n";
    std::vector<const MyXML*> pending{this};
    while (!pending.empty()) {
        const MyXML* node = pending.back();
        pending.pop_back();
        std::fprintf(out, "[%s]\n", node->name_.c_str());
        for (const auto& attribute : node->attributes_) {
            std::fprintf(out, "  %s = %s\n", attribute->name.c_str(), attribute->value.c_str());
        }
        if (!node->text_.empty()) {
            std::fputs(kRule, out);
            std::fprintf(out, "%s\n", node->text_.c_str());
            std::fputs(kRule, out);
        }
        // Pushed in reverse so that the first child is popped, and printed, first.
        for (auto child = node->children_.rbegin(); child != node->children_.rend(); ++child) {
            pending.push_back(child->get());
        }
    }
}

}  // namespace plimbo
