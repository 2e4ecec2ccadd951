// The equipment tree behind the dress-up menu: categories of items, each
// item naming the meshes it shows, each category choosing its items by a
// selection rule. CharacterModel::applyEquipment turns a selection into the
// meshes' shown flags.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace plimbo {

class EquipmentCategory;
class EquipmentItem;

class EquipmentBase {
  public:
    EquipmentBase(std::string nodeName, EquipmentCategory* parentCategory);
    virtual ~EquipmentBase();
    EquipmentBase(const EquipmentBase&) = delete;
    EquipmentBase& operator=(const EquipmentBase&) = delete;

    // Number of items in this subtree.
    virtual std::size_t countItems() const = 0;
    // The item of this subtree with that menu identifier, or null.
    virtual EquipmentItem* findItem(std::int32_t identifier) = 0;
    // Same contract as findItem.
    virtual EquipmentItem* lookupItem(std::int32_t identifier) = 0;

    EquipmentCategory* parent;  // the category holding this node; null for the root
    std::string name;
};

class EquipmentItem : public EquipmentBase {
  public:
    EquipmentItem(std::string nodeName, EquipmentCategory* parentCategory);

    std::size_t countItems() const override { return 1; }
    EquipmentItem* findItem(std::int32_t identifier) override;
    EquipmentItem* lookupItem(std::int32_t identifier) override { return findItem(identifier); }

    std::int32_t identifier = -1;     // the menu assigns 40400 + depth-first position
    std::set<std::string> meshNames;  // the meshes this item shows
};

enum class SelectionRule : std::int32_t {
    multi = 0,      // each item toggles on its own
    single = 1,     // at most one; selecting the chosen one clears the category
    exclusive = 2,  // exactly one once chosen; selecting it again changes nothing
};

class EquipmentCategory : public EquipmentBase {
  public:
    EquipmentCategory(std::string nodeName, EquipmentCategory* parentCategory);
    // Destroys the subtree without recursion, so a deeply nested tree from a
    // corrupt file cannot exhaust the stack.
    ~EquipmentCategory() override;

    std::size_t countItems() const override;
    EquipmentItem* findItem(std::int32_t identifier) override;
    EquipmentItem* lookupItem(std::int32_t identifier) override { return findItem(identifier); }

    std::size_t numEquipments() const { return children_.size(); }
    // The child at index, which must be below numEquipments().
    EquipmentBase* child(std::size_t index) const;
    // Appends a child (item or category), makes this category its parent and
    // returns its index.
    std::size_t addChild(std::unique_ptr<EquipmentBase> node);

    // Applies the selection rule to the item of that name.
    void select(const std::string& itemName);

    // Calls visit(item, holdingCategory) for every item of the subtree, depth
    // first in file order; iterative, whatever the nesting depth.
    template <class Visitor>
    void forEachItem(Visitor&& visit) const;

    std::int32_t reserved = 0;  // always 0; nothing reads it
    SelectionRule selectionRule = SelectionRule::multi;
    std::set<std::string> selected;  // names of the chosen items

  private:
    std::vector<std::unique_ptr<EquipmentBase>> children_;
};

template <class Visitor>
void EquipmentCategory::forEachItem(Visitor&& visit) const {
    struct Level {
        const EquipmentCategory* category;
        std::size_t next;
    };
    std::vector<Level> stack{{this, 0}};
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next >= level.category->children_.size()) {
            stack.pop_back();
            continue;
        }
        const EquipmentBase* node = level.category->children_[level.next++].get();
        if (const auto* category = dynamic_cast<const EquipmentCategory*>(node)) {
            stack.push_back({category, 0});
        } else if (const auto* item = dynamic_cast<const EquipmentItem*>(node)) {
            visit(*item, *level.category);
        }
    }
}

}  // namespace plimbo
