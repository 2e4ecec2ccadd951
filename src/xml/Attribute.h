// One attribute of a MyXML element: its name as written in the document
// (case kept) and its value in UTF-8, as the parser delivered it.
#pragma once

#include <string>
#include <utility>

namespace plimbo {

struct Attribute {
    Attribute(std::string attributeName, std::string attributeValue)
        : name(std::move(attributeName)), value(std::move(attributeValue)) {}
    virtual ~Attribute() = default;

    std::string name;
    std::string value;
};

}  // namespace plimbo
