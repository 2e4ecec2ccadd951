// Lookups on XML: pre-order search of a MyXML tree, an element's attribute
// by name, and attributes in the parser's null-terminated name/value array.
// Names are compared byte for byte; the first match wins.
#pragma once

#include <string_view>

#include "xml/MyXML.h"

namespace plimbo {

// `node` itself when its name equals `name`, otherwise the first match among
// its descendants in document order (pre-order, depth first); null when
// `node` is null or nothing matches.
const MyXML* findNode(const MyXML* node, std::string_view name);
MyXML* findNode(MyXML* node, std::string_view name);

// The value of the first attribute of `node` named `name`; null when there is
// none or `node` is null. The pointer lives as long as the attribute.
const char* attributeValue(std::string_view name, const MyXML* node);

// The value following the first name equal to `name` in `pairs` (name,
// value, name, value, ..., null); null when absent or `pairs` is null.
const char* findAttribute(const char* const* pairs, std::string_view name);

// The leading decimal number of the attribute's value, read in the C locale
// whatever the process locale is ("12.7px" is 12.7); 0 when the attribute is
// missing or does not begin with a number.
double attributeNumber(const char* const* pairs, std::string_view name);

}  // namespace plimbo
