/*
 * Tests the tree reader. Documents are appended to its buffer or read from files, parseInto builds
 * a MyXML tree under a "root tag" root, and the dump of that tree and the captured diagnostics are
 * compared with expected text. The cases cover lower-casing of names, whitespace rules for text,
 * every encoding, malformed and cut-short input, and limits. They also cover how readFile copies
 * bytes and how it refuses files it cannot read.
 */
#include "xml/MyInternetClass2.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "CapturedStream.h"
#include "xml/XmlLookup.h"

namespace plimbo {
namespace {

using testing::HasSubstr;

// The two outputs of one parse: the tree's dump and everything the reader wrote to its diagnostics
// stream.
struct TreeRead {
    std::string dump;
    std::string diagnostics;
};

// Parses one document with a fresh reader and a fresh root and returns both texts. parseInto must
// report success even on malformed input, because the partial tree is kept.
TreeRead readTree(const std::string& document, XmlLimits limits = {}) {
    CapturedStream diagnostics;
    MyInternetClass2 reader(diagnostics.get(), limits);
    reader.appendToBuffer(document);
    MyXML root;
    EXPECT_TRUE(reader.parseInto(&root));
    CapturedStream dump;
    root.dump(dump.get());
    return {dump.text(), diagnostics.text()};
}

// dump frames each node's text between two of these rules.
constexpr char kRule[] = "---------------------------------------\n";

// The expected dump of one text block; for example, textBlock("x") gives the rule, then "x\n",
// then the rule.
std::string textBlock(const std::string& text) {
    return kRule + text + "\n" + kRule;
}

TEST(XmlTreeReader, ElementsTextAndAttributesFollowTheTreeRules) {
    struct Case {
        const char* label;
        std::string document;
        std::string dump;  // without the leading "[root tag]\n"
    };
    // A raw newline or CR LF inside text is removed, while a literal backslash-n becomes a space
    // followed by a newline. A single space, even one from a reference, is dropped, but two spaces
    // are kept.
    const Case cases[] = {
        {"names lower-cased, attribute names kept",
         "<Plimbo><SEQUENCE Name=\"Wave\" pick=\"Head\" start=\"10\"/></Plimbo>",
         "[plimbo]\n[sequence]\n  Name = Wave\n  pick = Head\n  start = 10\n"},
        {"backslash-n", "<m>a\\nb</m>", "[m]\n" + textBlock("a \nb")},
        {"two lines", "<m>a\nb</m>", "[m]\n" + textBlock("ab")},
        {"two lines, CR LF", "<m>a\r\nb</m>", "[m]\n" + textBlock("ab")},
        {"one space dropped", "<m> </m>", "[m]\n"},
        {"one space from a reference dropped", "<m>&#32;</m>", "[m]\n"},
        {"two spaces kept", "<m>  </m>", "[m]\n" + textBlock("  ")},
        {"indentation between children", "<a>\n  <b/>\n <c/>\n</a>",
         "[a]\n" + textBlock("  ") + "[b]\n[c]\n"},
        {"text around a child belongs to the parent", "<a>x<b>y</b>z</a>",
         "[a]\n" + textBlock("xz") + "[b]\n" + textBlock("y")},
        {"references, each its own one-character piece", "<m>&lt;&amp;&gt;</m>",
         "[m]\n" + textBlock("<&>")},
        {"utf-8 text stored in code page 932, attributes kept in utf-8",
         "<m v=\"\xE8\xA1\xA8\">\xE3\x81\x82\xE8\xA1\xA8n</m>",
         "[m]\n  v = \xE8\xA1\xA8\n" + textBlock("\x82\xA0\x95\x5Cn")},
        {"long names cut to 255 bytes", "<" + std::string(300, 'N') + "/>",
         "[" + std::string(255, 'n') + "]\n"},
    };
    for (const auto& c : cases) {
        const TreeRead read = readTree(c.document);
        EXPECT_EQ(read.dump, "[root tag]\n" + c.dump) << c.label;
        EXPECT_EQ(read.diagnostics, "") << c.label;
    }
}

// One "message.xml" in every encoding and declaration: the trees must be
// identical, the text in code page 932 and the attribute values in UTF-8.
TEST(XmlTreeReader, EveryEncodingGivesTheSameTree) {
    // Builds the same document around a declaration and two encoded strings, so only the encoding
    // changes between cases.
    const auto document = [](const std::string& declaration, const std::string& hyouji,
                             const std::string& message) {
        return declaration + "<plimbo>\n  <randomaction><a name=\"wave\"/></randomaction>\n" +
               "  <Sequence name=\"" + hyouji + "\" start=\"1\" end=\"30\">\n" +
               "    <m frame=\"20\">" + message + "\\n!</m>\n  </Sequence>\n</plimbo>\n";
    };
    // The same two strings written as UTF-8, Shift_JIS and EUC-JP bytes.
    const std::string utf8Hyouji = "\xE8\xA1\xA8\xE7\xA4\xBA";
    const std::string utf8Message = "\xE3\x81\x82\xE8\xA1\xA8\xE3\x80\x9C\xE2\x91\xA0";
    const std::string sjisHyouji = "\x95\x5C\x8E\xA6";
    const std::string sjisMessage = "\x82\xA0\x95\x5C\x81\x60\x87\x40";
    const std::string eucHyouji = "\xC9\xBD\xBC\xA8";
    const std::string eucMessage = "\xA4\xA2\xC9\xBD\xA1\xC1\xAD\xA1";
    const auto declared = [](const char* encoding) {
        return std::string("<?xml version=\"1.0\" encoding=\"") + encoding + "\"?>\n";
    };
    struct Case {
        const char* label;
        std::string document;
        const char* firstError;  // expected in the diagnostics, null: none
    };
    // With every declared Japanese encoding the first reading refuses with "unknown encoding" and
    // the second reading builds the tree, so these cases differ from the UTF-8 ones only in their
    // diagnostics.
    const Case cases[] = {
        {"utf-8 undeclared", document("", utf8Hyouji, utf8Message), nullptr},
        {"utf-8 declared", document(declared("UTF-8"), utf8Hyouji, utf8Message), nullptr},
        {"shift-jis", document(declared("shift-jis"), sjisHyouji, sjisMessage), "unknown encoding"},
        {"SHIFT-JIS", document(declared("SHIFT-JIS"), sjisHyouji, sjisMessage), "unknown encoding"},
        {"Shift_JIS", document(declared("Shift_JIS"), sjisHyouji, sjisMessage), "unknown encoding"},
        {"euc-jp", document(declared("euc-jp"), eucHyouji, eucMessage), "unknown encoding"},
        {"Euc-Jp", document(declared("Euc-Jp"), eucHyouji, eucMessage), "unknown encoding"},
        // The first reading builds the elements before the first Shift_JIS
        // byte; they must not remain as a second copy.
        {"shift_jis undeclared", document("", sjisHyouji, sjisMessage), "invalid token"},
    };
    // The indentation pieces of two or more spaces stay in their parent's text.
    const std::string expected =
        "[root tag]\n[plimbo]\n" + textBlock("    ") +
        "[randomaction]\n[a]\n  name = wave\n[sequence]\n  name = " + utf8Hyouji +
        "\n  start = 1\n  end = 30\n" + textBlock("      ") + "[m]\n  frame = 20\n" +
        textBlock(sjisMessage + " \n!");
    // Every case must give one dump: the message text is always the Shift_JIS bytes, while the
    // sequence's name attribute stays in UTF-8.
    for (const auto& c : cases) {
        const TreeRead read = readTree(c.document);
        EXPECT_EQ(read.dump, expected) << c.label;
        if (c.firstError == nullptr) {
            EXPECT_EQ(read.diagnostics, "") << c.label;
        } else {
            EXPECT_THAT(read.diagnostics, HasSubstr(c.firstError)) << c.label;
            // The first reading's error uses the indented tree format, so the diagnostics begin
            // with that prefix.
            EXPECT_THAT(read.diagnostics, testing::StartsWith("  *** Parse error at line "))
                << c.label;
        }
    }
}

TEST(XmlTreeReader, MalformedDocumentsKeepWhatWasBuiltAndPrintTheErrors) {
    struct Case {
        const char* label;
        std::string document;
        std::string dump;
        std::string diagnostics;
    };
    // Elements built before an error stay in the tree. With a declared foreign encoding, the first
    // refusal prints in the indented format and the second reading's error prints in the plain
    // one. An unknown encoding leaves only the root, because the second reading has no document to
    // read.
    const Case cases[] = {
        {"mismatched tag", "<plimbo><sequence name=\"a\">\n<m>hi</m><m></plimbo>",
         "[plimbo]\n[sequence]\n  name = a\n[m]\n" + textBlock("hi") + "[m]\n",
         "  *** Parse error at line 2:\n   (7)mismatched tag\n"},
        {"cut short", "<a><b>x", "[a]\n[b]\n" + textBlock("x"),
         "  *** Parse error at line 1:\n   (3)no element found\n"},
        {"shift-jis with a mismatched tag",
         "<?xml version=\"1.0\" encoding=\"shift-jis\"?><a><b>\x82\xA0</b><c></a>",
         "[a]\n[b]\n" + textBlock("\x82\xA0") + "[c]\n",
         "  *** Parse error at line 1:\n   (18)unknown encoding\n"
         "Parse error at line 1:\n(7)mismatched tag\n"},
        {"unknown encoding", "<?xml version=\"1.0\" encoding=\"x-no-such-code\"?><a/>", "",
         "  *** Parse error at line 1:\n   (18)unknown encoding\n"
         "Parse error at line 1:\n(3)no element found\n"},
    };
    for (const auto& c : cases) {
        const TreeRead read = readTree(c.document);
        EXPECT_EQ(read.dump, "[root tag]\n" + c.dump) << c.label;
        EXPECT_EQ(read.diagnostics, c.diagnostics) << c.label;
    }
}

// Counts the node itself and all its descendants, checking along the way that every child points
// back to its parent.
int countNodes(const MyXML& node) {
    int count = 1;
    for (const auto& child : node.children()) {
        EXPECT_EQ(child->parentNode(), &node);
        count += countNodes(*child);
    }
    return count;
}

// Every prefix of a document, as a download cut short would leave it.
TEST(XmlTreeReader, DocumentsCutShortAnywhereGiveConsistentPartialTrees) {
    // Three documents mixing declarations, a comment, a CDATA section, references and non-ASCII
    // bytes, so that the cuts land inside every kind of construct.
    const std::string documents[] = {
        "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<plimbo><s n=\"\x95\x5C\">\x82\xA0"
        "<!-- c --><m a='1'>x\\n&amp;</m><![CDATA[z]]></s></plimbo>",
        "<plimbo>\n<s n=\"\xE8\xA1\xA8\">\xE3\x81\x82</s><t>\xE3\x81</t></plimbo>",
        "<plimbo><s>ab</s><t>\x82\xA0</t></plimbo>",
    };
    for (const std::string& document : documents) {
        int previous = 0;
        // Every prefix length from 1 to the full size must parse without failing, and the node
        // count must never drop as the prefix grows.
        for (std::size_t length = 1; length <= document.size(); ++length) {
            CapturedStream diagnostics;
            MyInternetClass2 reader(diagnostics.get());
            reader.appendToBuffer(document.substr(0, length));
            MyXML root;
            ASSERT_TRUE(reader.parseInto(&root));
            const int nodes = countNodes(root);
            EXPECT_GE(nodes, previous) << length;
            previous = nodes;
        }
        // The full documents each give at least the root, plimbo and two elements inside it.
        EXPECT_GE(previous, 4);
    }
}

// parseInto fails on an empty buffer and leaves the root unnamed, and it also fails on a null
// root. Only with both present does it succeed and name the root "root tag".
TEST(XmlTreeReader, ParseIntoNeedsABufferAndARoot) {
    MyInternetClass2 reader;
    MyXML root;
    EXPECT_FALSE(reader.parseInto(&root));
    EXPECT_EQ(root.name(), "");
    reader.appendToBuffer("<a/>");
    EXPECT_FALSE(reader.parseInto(nullptr));
    EXPECT_TRUE(reader.parseInto(&root));
    EXPECT_EQ(root.name(), "root tag");
    reader.clearBuffer();
    EXPECT_EQ(reader.buffer(), "");
}

// A second buffer parsed into the same root adds its elements after the first document's. Its
// undeclared bytes force a second reading, and the elements built by the first reading must not
// appear twice. depth must be back to 0 afterwards.
TEST(XmlTreeReader, ASecondDocumentIsAddedAfterTheFirstAndReadOnlyOnce) {
    CapturedStream diagnostics;
    MyInternetClass2 reader(diagnostics.get());
    MyXML root;
    reader.appendToBuffer("<a>x</a>");
    ASSERT_TRUE(reader.parseInto(&root));
    reader.clearBuffer();
    reader.appendToBuffer("<b><c/>\x82\xA0</b>");  // Shift_JIS without declaration
    ASSERT_TRUE(reader.parseInto(&root));
    CapturedStream dump;
    root.dump(dump.get());
    EXPECT_EQ(dump.text(),
              "[root tag]\n[a]\n" + textBlock("x") + "[b]\n" + textBlock("\x82\xA0") + "[c]\n");
    EXPECT_EQ(reader.depth(), 0);
}

TEST(XmlTreeReader, LimitsCutTheTreeWithAWarning) {
    std::string deep;
    for (int i = 0; i < 300; ++i) {
        deep += "<n>";
    }
    XmlLimits limits;
    const TreeRead read = readTree(deep, limits);
    // With default limits, 300 nested open tags stop at the depth limit, with a single warning
    // line.
    EXPECT_EQ(read.diagnostics, "XML reading stopped at line 1: elements nested too deep\n");
    // root tag plus the 256 levels the limit allows
    EXPECT_EQ(std::count(read.dump.begin(), read.dump.end(), '\n'), 257);
}

// Fixture giving each test a scratch directory named after the process id under the test temp
// directory; the directory and its contents are removed afterwards.
class XmlFileTest : public testing::Test {
  protected:
    XmlFileTest()
        : directory_(std::filesystem::path(testing::TempDir()) /
                     ("xml_tests_" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(directory_);
    }
    ~XmlFileTest() override { std::filesystem::remove_all(directory_); }

    // Writes the bytes in binary mode and returns the full path, so cases can pass it straight to
    // readFile.
    std::string write(const std::string& name, const std::string& bytes) const {
        const std::string path = (directory_ / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string path(const std::string& name) const { return (directory_ / name).string(); }

    std::filesystem::path directory_;
};

// readFile reads in 255-byte pieces and appends each piece only up to its first NUL, so the rest
// of that piece is lost while later pieces arrive whole. For example, a NUL at 255 is in the
// second piece (bytes 255 to 509): bytes 0 to 254 are kept, 255 to 509 are dropped and 510 to 599
// are kept.
TEST_F(XmlFileTest, ReadFileAppendsIn255BytePiecesEachCutAtANul) {
    std::string bytes;
    for (int i = 0; i < 600; ++i) {
        bytes += static_cast<char>('a' + i % 26);
    }
    struct Case {
        std::size_t nulAt;
        std::size_t pieceEnd;  // the end of the 255-byte piece the NUL is in
    };
    const Case cases[] = {{10, 255}, {0, 255}, {254, 255}, {255, 510}, {599, 600}};
    for (const auto& c : cases) {
        std::string withNul = bytes;
        withNul[c.nulAt] = '\0';
        const std::string file = write("nul.xml", withNul);
        MyInternetClass2 reader;
        reader.appendToBuffer("<kept>");
        ASSERT_TRUE(reader.readFile(file));
        EXPECT_EQ(reader.buffer(), "<kept>" + withNul.substr(0, c.nulAt) +
                                       withNul.substr(c.pieceEnd, std::string::npos))
            << c.nulAt;
    }
    // Without a NUL the whole file is appended, and an empty file still reads successfully and
    // adds nothing.
    MyInternetClass2 reader;
    ASSERT_TRUE(reader.readFile(write("plain.xml", bytes)));
    ASSERT_TRUE(reader.readFile(write("empty.xml", "")));
    EXPECT_EQ(reader.buffer(), bytes);
}

// Each failing readFile must leave the earlier buffer unchanged and say why. The 295-byte file
// fails because, with the 9 bytes already buffered, the total of 304 passes the 300-byte limit.
TEST_F(XmlFileTest, UnreadableFilesLeaveTheBufferAsItWas) {
    // The FIFO serves as a file that exists but is not a regular file.
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    XmlLimits small;
    small.maxDocumentBytes = 300;
    const std::string big = write("big.xml", std::string(295, 'x'));
    struct Case {
        const char* label;
        std::string path;
        const char* diagnostic;
    };
    const Case cases[] = {
        {"missing", path("missing.xml"), "Cannot open"},
        {"directory", directory_.string(), "not a regular file"},
        {"fifo", path("fifo"), "not a regular file"},
        {"too long in total", big, "longer than 300 bytes"},
    };
    for (const auto& c : cases) {
        CapturedStream diagnostics;
        MyInternetClass2 reader(diagnostics.get(), small);
        reader.appendToBuffer("<before/>");
        EXPECT_FALSE(reader.readFile(c.path)) << c.label;
        EXPECT_EQ(reader.buffer(), "<before/>") << c.label;
        EXPECT_THAT(diagnostics.text(), HasSubstr(c.diagnostic)) << c.label;
    }
}

}  // namespace
}  // namespace plimbo
