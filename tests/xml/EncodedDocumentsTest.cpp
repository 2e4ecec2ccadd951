// Documents in the encodings feeds arrive in, written by the iconv program,
// read through the tree reader: the stored text is what Python's code page
// 932 codec makes of the text iconv reads back from the file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "CapturedStream.h"
#include "xml/MyInternetClass2.h"
#include "xml/XmlLookup.h"

namespace plimbo {
namespace {

class ScratchDirectory {
  public:
    ScratchDirectory() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "plimbo-xml-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~ScratchDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(XmlEncodedDocuments, EveryEncodingIconvWritesReadsAsIconvReadsIt) {
    ScratchDirectory dir;
    const std::string list = dir.file("written.txt");
    const std::string command = std::string("/usr/bin/python3 '") + PLIMBO_ENCODED_XML_SCRIPT +
                                "' '" + dir.path().string() + "' >'" + list + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream names(list);
    int checked = 0;
    for (std::string name; std::getline(names, name); ++checked) {
        SCOPED_TRACE(name);
        CapturedStream diagnostics;
        MyInternetClass2 reader(diagnostics.get());
        ASSERT_TRUE(reader.readFile(dir.file(name + ".xml")));
        MyXML root;
        ASSERT_TRUE(reader.parseInto(&root));
        const MyXML* message = findNode(&root, "m");
        if (message == nullptr) {
            ADD_FAILURE() << "no <m> element: " << diagnostics.text();
            continue;
        }
        EXPECT_EQ(message->text(), slurp(dir.file(name + ".expected"))) << diagnostics.text();
        // Only the one line of the first reading's refusal, if any.
        EXPECT_EQ(diagnostics.text().find("(3)"), std::string::npos) << diagnostics.text();
    }
    EXPECT_EQ(checked, 36);
}

}  // namespace
}  // namespace plimbo
