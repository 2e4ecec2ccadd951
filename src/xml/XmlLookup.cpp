/*
 * Searches parsed XML in three ways: findNode walks a MyXML tree in document order with an
 * explicit stack, attributeValue scans one node's attribute list, and findAttribute with
 * attributeNumber scans the parser's flat, null-terminated name/value array. Every comparison is
 * an exact byte comparison and the first match wins. Null inputs give null, or 0.0 for the number,
 * instead of failing.
 */
#include "xml/XmlLookup.h"

#include <vector>

#include "data/TokenCursor.h"

namespace plimbo {

const MyXML* findNode(const MyXML* node, std::string_view name) {
    // An explicit stack: the tree may be deeper than the call stack allows.
    std::vector<const MyXML*> pending;
    if (node != nullptr) {
        pending.push_back(node);
    }
    while (!pending.empty()) {
        const MyXML* candidate = pending.back();
        pending.pop_back();
        if (candidate->name() == name) {
            return candidate;
        }
        const auto& children = candidate->children();
        // Children are pushed last to first so the first child is popped next. For children a, b,
        // c the stack holds c, b, a, so a and all its descendants are examined before b, which
        // keeps pre-order.
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            pending.push_back(child->get());
        }
    }
    return nullptr;
}

MyXML* findNode(MyXML* node, std::string_view name) {
    // The non-const overload reuses the const search. The cast only gives back the constness the
    // caller already had.
    return const_cast<MyXML*>(findNode(static_cast<const MyXML*>(node), name));
}

const char* attributeValue(std::string_view name, const MyXML* node) {
    if (node == nullptr) {
        return nullptr;
    }
    for (const auto& attribute : node->attributes()) {
        if (attribute->name == name) {
            return attribute->value.c_str();
        }
    }
    return nullptr;
}

const char* findAttribute(const char* const* pairs, std::string_view name) {
    if (pairs == nullptr) {
        return nullptr;
    }
    for (; pairs[0] != nullptr; pairs += 2) {
        if (pairs[1] == nullptr) {
            return nullptr;  // a name without a value ends the array
        }
        if (name == pairs[0]) {
            return pairs[1];
        }
    }
    return nullptr;
}

double attributeNumber(const char* const* pairs, std::string_view name) {
    const char* value = findAttribute(pairs, name);
    // A missing attribute gives 0.0 without calling leadingNumber.
    return value == nullptr ? 0.0 : leadingNumber(value);
}

}  // namespace plimbo
