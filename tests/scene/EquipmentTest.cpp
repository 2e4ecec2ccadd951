/*
 * Builds small trees of EquipmentCategory and EquipmentItem and checks how a category's selection
 * changes under each SelectionRule, how items are counted, found and walked through nested
 * categories, and which misuses abort. Each child is handed to addChild as a unique_ptr while its
 * parent pointer is set at construction, so the tree owns its nodes and the tests keep only raw
 * references. A chain of half a million categories checks that walking and destruction survive
 * deep nesting.
 */
#include "scene/EquipmentCategory.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace plimbo {
namespace {

using Names = std::set<std::string>;

struct Category {
    std::unique_ptr<EquipmentCategory> root = std::make_unique<EquipmentCategory>("root", nullptr);

    EquipmentItem& addItem(EquipmentCategory& category, const std::string& name, Names meshes) {
        auto item = std::make_unique<EquipmentItem>(name, &category);
        item->meshNames = std::move(meshes);
        // The reference is taken before the move empties item; the object itself stays where it
        // is, now owned by the category.
        EquipmentItem& ref = *item;
        category.addChild(std::move(item));
        return ref;
    }
};

TEST(EquipmentCategory, SelectionRules) {
    struct Case {
        const char* what;
        SelectionRule rule;
        Names before;
        const char* picked;
        Names after;
    };
    const Case cases[] = {
        {"single: another item replaces", SelectionRule::single, {"A"}, "B", {"B"}},
        {"single: the chosen one clears", SelectionRule::single, {"B"}, "B", {}},
        {"exclusive: the chosen one stays", SelectionRule::exclusive, {"A"}, "A", {"A"}},
        {"exclusive: another item replaces", SelectionRule::exclusive, {"A"}, "B", {"B"}},
        {"multi: adds", SelectionRule::multi, {"A"}, "B", {"A", "B"}},
        {"multi: removes", SelectionRule::multi, {"A", "B"}, "A", {"B"}},
        {"single: several defaults", SelectionRule::single, {"A", "C"}, "B", {"B"}},
    };
    for (const auto& c : cases) {
        EquipmentCategory category("hats", nullptr);
        category.selectionRule = c.rule;
        category.selected = c.before;
        category.select(c.picked);
        EXPECT_EQ(category.selected, c.after) << c.what;
    }
    // The rule is left at its default here, and selecting B twice adds then removes it, the multi
    // behaviour.
    EquipmentCategory multi("bags", nullptr);
    multi.selected = {"A"};
    multi.select("B");
    multi.select("B");
    EXPECT_EQ(multi.selected, (Names{"A"}));
}

TEST(EquipmentCategory, CountsFindsAndWalksItemsDepthFirst) {
    Category tree;
    EquipmentCategory& root = *tree.root;
    tree.addItem(root, "a", {}).identifier = 40400;
    auto nested = std::make_unique<EquipmentCategory>("inner", &root);
    EquipmentCategory& inner = *nested;
    root.addChild(std::move(nested));
    EquipmentItem& b = tree.addItem(inner, "b", {});
    b.identifier = 40401;
    EXPECT_EQ(tree.addItem(root, "c", {}).parent, &root);
    // numEquipments counts direct children (a, inner, c) while countItems counts items at any
    // depth (a, b, c); both happen to be 3.
    EXPECT_EQ(root.numEquipments(), 3u);
    EXPECT_EQ(root.countItems(), 3u);
    EXPECT_EQ(inner.countItems(), 1u);
    EXPECT_EQ(root.findItem(40401), &b);
    EXPECT_EQ(root.lookupItem(40401), &b);
    // c was given no identifier, and findItem(-1) returns it, so an unset identifier compares
    // equal to -1.
    EXPECT_EQ(root.findItem(-1), root.child(2));  // the unnumbered item
    EXPECT_EQ(root.findItem(12345), nullptr);
    EXPECT_EQ(b.parent, &inner);
    std::string order;
    root.forEachItem([&](const EquipmentItem& item, const EquipmentCategory& holder) {
        order += item.name + "@" + holder.name + " ";
    });
    // Depth-first: b inside inner comes before c, and each item is passed with its direct holder,
    // not the root.
    EXPECT_EQ(order, "a@root b@inner c@root ");
}

TEST(EquipmentCategoryDeathTest, ChildOutsideTheListIsAProgrammingError) {
    EquipmentCategory category("empty", nullptr);
    EXPECT_DEATH(category.child(0), "index < numEquipments");
}

TEST(EquipmentCategoryDeathTest, AnUnknownSelectionRuleIsAProgrammingError) {
    EquipmentCategory category("odd", nullptr);
    category.selectionRule = static_cast<SelectionRule>(7);
    EXPECT_DEATH(category.select("A"), "0");
}

// Regression: a corrupt file nesting categories half a million deep overflowed the
// stack when the tree was walked or destroyed recursively.
TEST(EquipmentCategory, DeepNestingIsWalkedAndDestroyedWithoutRecursion) {
    auto root = std::make_unique<EquipmentCategory>("root", nullptr);
    EquipmentCategory* current = root.get();
    for (int depth = 0; depth < 500'000; ++depth) {
        auto next = std::make_unique<EquipmentCategory>("c", current);
        // The raw pointer is kept before the move so the next level can be hung under it.
        EquipmentCategory* raw = next.get();
        current->addChild(std::move(next));
        current = raw;
    }
    auto item = std::make_unique<EquipmentItem>("deep", current);
    item->identifier = 7;
    current->addChild(std::move(item));
    EXPECT_EQ(root->countItems(), 1u);
    EXPECT_NE(root->findItem(7), nullptr);
    root.reset();
}

}  // namespace
}  // namespace plimbo
