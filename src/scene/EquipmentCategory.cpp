/*
 * Implements the equipment tree. Categories own their children through unique pointers and set the
 * parent of each child they add. Counts and lookups go through the iterative forEachItem walk.
 * select changes a category's selected name set according to its selection rule.
 */
#include "scene/EquipmentCategory.h"

#include <cassert>
#include <utility>

namespace plimbo {

EquipmentBase::EquipmentBase(std::string nodeName, EquipmentCategory* parentCategory)
    : parent(parentCategory), name(std::move(nodeName)) {}

EquipmentBase::~EquipmentBase() = default;

EquipmentItem::EquipmentItem(std::string nodeName, EquipmentCategory* parentCategory)
    : EquipmentBase(std::move(nodeName), parentCategory) {}

EquipmentItem* EquipmentItem::findItem(std::int32_t wanted) {
    // An item's subtree is the item itself. An item whose identifier was never assigned keeps -1,
    // so it matches a lookup for -1.
    return identifier == wanted ? this : nullptr;
}

EquipmentCategory::EquipmentCategory(std::string nodeName, EquipmentCategory* parentCategory)
    : EquipmentBase(std::move(nodeName), parentCategory) {}

EquipmentCategory::~EquipmentCategory() {
    // Each popped category hands its children to pending before it is destroyed. Its own
    // destructor then finds children_ empty, so all the work stays in this loop however deep the
    // tree is.
    std::vector<std::unique_ptr<EquipmentBase>> pending = std::move(children_);
    while (!pending.empty()) {
        std::unique_ptr<EquipmentBase> node = std::move(pending.back());
        pending.pop_back();
        if (auto* category = dynamic_cast<EquipmentCategory*>(node.get())) {
            for (auto& grandchild : category->children_) {
                pending.push_back(std::move(grandchild));
            }
            category->children_.clear();
        }
    }
}

std::size_t EquipmentCategory::countItems() const {
    std::size_t count = 0;
    forEachItem([&count](const EquipmentItem&, const EquipmentCategory&) { ++count; });
    return count;
}

EquipmentItem* EquipmentCategory::findItem(std::int32_t identifier) {
    const EquipmentItem* found = nullptr;
    // The walk has no early exit. The null check keeps the first match in depth-first order when
    // identifiers repeat.
    forEachItem([&](const EquipmentItem& item, const EquipmentCategory&) {
        if (found == nullptr && item.identifier == identifier) {
            found = &item;
        }
    });
    // The walk is const so that it serves const callers too; the tree itself
    // is ours to hand out.
    return const_cast<EquipmentItem*>(found);
}

EquipmentBase* EquipmentCategory::child(std::size_t index) const {
    const std::size_t numEquipments = children_.size();
    // Debug builds stop here; release builds return null.
    assert(index < numEquipments);
    if (index >= numEquipments) {
        return nullptr;
    }
    return children_[index].get();
}

std::size_t EquipmentCategory::addChild(std::unique_ptr<EquipmentBase> node) {
    assert(node != nullptr);
    if (node == nullptr) {
        // A null node is not stored, and the returned count is not the index of any child.
        return children_.size();
    }
    node->parent = this;
    children_.push_back(std::move(node));
    return children_.size() - 1;
}

void EquipmentCategory::select(const std::string& itemName) {
    const bool wasSelected = selected.count(itemName) != 0;
    switch (selectionRule) {
        case SelectionRule::multi:
            if (wasSelected) {
                selected.erase(itemName);
            } else {
                selected.insert(itemName);
            }
            return;
        case SelectionRule::single:
            // With {a} selected, selecting a leaves nothing selected and selecting b leaves {b}.
            selected.clear();
            if (!wasSelected) {
                selected.insert(itemName);
            }
            return;
        case SelectionRule::exclusive:
            if (!wasSelected) {
                selected.clear();
                selected.insert(itemName);
            }
            return;
    }
    // Reached only when selectionRule holds a value outside the three enumerators.
    assert(0);
}

}  // namespace plimbo
