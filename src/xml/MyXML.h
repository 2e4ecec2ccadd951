// One element of an XML tree ("message.xml"): lower-cased name, attributes,
// character data in code page 932 and children in document order. A node
// owns its children and attributes; the parent link is a back pointer.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xml/Attribute.h"

namespace plimbo {

class MyXML {
  public:
    MyXML() = default;
    explicit MyXML(std::string_view name) : name_(name) {}
    // Tears the subtree down without recursion, so a deep tree cannot
    // exhaust the stack.
    virtual ~MyXML();
    MyXML(const MyXML&) = delete;
    MyXML& operator=(const MyXML&) = delete;

    void setName(std::string_view name) { name_ = name; }
    // Appends `child` (ignored when null), makes this node its parent and
    // returns it.
    MyXML* addChild(std::unique_ptr<MyXML> child);
    void setParent(MyXML* parent) { parent_ = parent; }
    void addAttribute(std::string_view name, std::string_view value);
    void appendText(std::string_view text) { text_.append(text); }

    // Drops the children from index `count` on and cuts the text to
    // `textSize` bytes: undoes what a parse appended to this node.
    void truncate(std::size_t count, std::size_t textSize);

    const std::string& name() const { return name_; }
    MyXML* parentNode() const { return parent_; }
    const std::vector<std::unique_ptr<MyXML>>& children() const { return children_; }
    const std::vector<std::unique_ptr<Attribute>>& attributes() const { return attributes_; }
    const std::string& text() const { return text_; }

    // Debug listing of the subtree, pre-order: "[name]", one "  name = value"
    // line per attribute, the text between two dashed lines when there is any.
    void dump(std::FILE* out = stdout) const;

  private:
    std::string name_;
    std::vector<std::unique_ptr<MyXML>> children_;
    MyXML* parent_ = nullptr;
    std::vector<std::unique_ptr<Attribute>> attributes_;
    std::string text_;
};

}  // namespace plimbo
