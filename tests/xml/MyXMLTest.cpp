/*
 * Tests the tree node class and the lookup helpers that work on it. A fixed small tree checks that
 * findNode searches depth-first in pre-order, that attributeValue matches names exactly, that dump
 * prints nodes with their attributes and text, and that truncate cuts children and text. Flat
 * attribute arrays like the parser's are read with findAttribute and attributeNumber. A chain
 * 200000 levels deep is searched, dumped and destroyed.
 */
#include "xml/MyXML.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CapturedStream.h"
#include "xml/XmlLookup.h"

namespace plimbo {
namespace {

// Adds a named child and returns the pointer that addChild gives back, so calls can be chained
// onto it.
MyXML* add(MyXML& parent, const char* name) {
    return parent.addChild(std::make_unique<MyXML>(name));
}

// root tag
//   a (id=1)
//     b (id=2)
//       c (id=3)
//   c (id=4)
//   b (id=5)
class XmlTreeTest : public testing::Test {
  protected:
    XmlTreeTest() {
        root.setName("root tag");
        MyXML* a = add(root, "a");
        a->addAttribute("id", "1");
        MyXML* b = add(*a, "b");
        b->addAttribute("id", "2");
        add(*b, "c")->addAttribute("id", "3");
        add(root, "c")->addAttribute("id", "4");
        add(root, "b")->addAttribute("id", "5");
    }
    MyXML root;
};

TEST_F(XmlTreeTest, FindNodeSearchesPreOrderDepthFirst) {
    struct Case {
        const char* name;
        const char* id;  // null: the root itself, or nothing found
        bool found;
    };
    // Matching is case-sensitive: "C" finds nothing even though two c nodes exist, and the empty
    // name finds nothing.
    const Case cases[] = {
        {"root tag", nullptr, true},
        {"a", "1", true},
        {"b", "2", true},
        {"c", "3", true},  // deeper but met before the root's own c
        {"C", nullptr, false},
        {"", nullptr, false},
    };
    for (const auto& c : cases) {
        const MyXML* node = findNode(static_cast<const MyXML*>(&root), c.name);
        ASSERT_EQ(node != nullptr, c.found) << c.name;
        if (c.id != nullptr) {
            EXPECT_STREQ(attributeValue("id", node), c.id) << c.name;
        } else if (c.found) {
            EXPECT_EQ(node, &root);
        }
    }
    // A null start gives null rather than a search.
    EXPECT_EQ(findNode(static_cast<MyXML*>(nullptr), "a"), nullptr);
    EXPECT_EQ(findNode(&root, "b")->parentNode()->name(), "a");
}

// The first attribute with the exact name wins even when a later one repeats it, and "ID" matches
// nothing because case counts.
TEST_F(XmlTreeTest, AttributeValueTakesTheFirstExactName) {
    MyXML* a = findNode(&root, "a");
    a->addAttribute("Id", "upper");
    a->addAttribute("id", "second");
    EXPECT_STREQ(attributeValue("id", a), "1");
    EXPECT_STREQ(attributeValue("Id", a), "upper");
    EXPECT_EQ(attributeValue("ID", a), nullptr);
    EXPECT_EQ(attributeValue("id", nullptr), nullptr);
}

TEST(XmlAttributePairs, FindAttributeAndNumberReadTheParserArray) {
    // A flat name/value array ending in nullptr, laid out as the parser passes it. "start" appears
    // twice, so the lookups must return the first value.
    const char* const pairs[] = {"start", "12.7", "end",   "-3e2xyz", "name", "wave",
                                 "start", "99",   "empty", "",        nullptr};
    struct Case {
        const char* name;
        const char* value;
        double number;
    };
    // attributeNumber reads a leading number and ignores any text after it, so "-3e2xyz" gives
    // -300. It gives 0 for non-numbers, for empty values and for missing names.
    const Case cases[] = {
        {"start", "12.7", 12.7}, {"end", "-3e2xyz", -300.0}, {"name", "wave", 0.0},
        {"empty", "", 0.0},      {"missing", nullptr, 0.0},  {"Start", nullptr, 0.0},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(findAttribute(pairs, c.name), c.value) << c.name;
        EXPECT_DOUBLE_EQ(attributeNumber(pairs, c.name), c.number) << c.name;
    }
    EXPECT_EQ(static_cast<int>(attributeNumber(pairs, "start")), 12);
    EXPECT_EQ(findAttribute(nullptr, "start"), nullptr);
    const char* const empty[] = {nullptr};
    EXPECT_EQ(attributeNumber(empty, "start"), 0.0);
}

TEST_F(XmlTreeTest, DumpListsTheTreePreOrderWithAttributesAndText) {
    findNode(&root, "b")->appendText("x\xE3y");
    CapturedStream out;
    root.dump(out.get());
    EXPECT_EQ(out.text(),
              "[root tag]\n"
              "[a]\n  id = 1\n"
              "[b]\n  id = 2\n"
              "---------------------------------------\n"
              "x\xE3y\n"
              "---------------------------------------\n"
              "[c]\n  id = 3\n"
              "[c]\n  id = 4\n"
              "[b]\n  id = 5\n");
}

// truncate(3, 4) keeps the first three children and the first four text bytes, so the later child
// "late" and the text "drop" are both gone.
TEST_F(XmlTreeTest, TruncateDropsLaterChildrenAndText) {
    root.appendText("keep");
    add(root, "late");
    root.appendText("drop");
    root.truncate(3, 4);
    EXPECT_EQ(root.children().size(), 3u);
    EXPECT_EQ(root.text(), "keep");
    EXPECT_EQ(findNode(&root, "late"), nullptr);
}

// A deep chain must not be torn down, searched or dumped by recursion.
TEST(XmlTreeDepth, DeepChainsAreHandledWithoutRecursion) {
    auto root = std::make_unique<MyXML>("root tag");
    MyXML* node = root.get();
    for (int i = 0; i < 200000; ++i) {
        node = add(*node, "n");
    }
    node->setName("leaf");
    EXPECT_EQ(findNode(root.get(), "leaf"), node);
    std::FILE* sink = std::fopen("/dev/null", "w");
    ASSERT_NE(sink, nullptr);
    root->dump(sink);
    std::fclose(sink);
    // reset tears the whole chain down inside the test, so destruction is exercised as well as
    // search and dump.
    root.reset();
}

}  // namespace
}  // namespace plimbo
