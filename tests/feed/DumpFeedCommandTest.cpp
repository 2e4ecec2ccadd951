/*
 * Tests runDumpFeed, which reads a feed from a local path or through an injected HTTP client,
 * writes a text dump to one stream and messages to another, and returns a status code. The fixture
 * creates a per-process temporary folder for input files and captures both streams. The expected
 * dump lists each channel and item's fields between dashed lines, then a debug section with the
 * frame range and each joint's name, parent and six channels.
 */
#include "feed/DumpFeedCommand.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "FeedTestSupport.h"

namespace plimbo {
namespace {

using testing::CapturedStream;
using testing::FakeHttpClient;

const std::string kDocument =
    "<rss><channel><title>T</title><item><title>I</title></item>"
    "<animation-data start=\"1\" end=\"5\"/><joint name=\"hip\" parent=\"root\">"
    "<translatex num=\"1\">2 3</translatex></joint></channel></rss>";

const std::string kExpectedDump =
    "  TITLE: T\n  DESC:  \n  LINK:  \n  DATE:  \n  JOINT: \n  ANIM: \n"
    "---------------------------------------\n"
    "  TITLE: I\n  DESC:  \n  LINK:  \n  DATE:  \n  JOINT: \n  ANIM: \n"
    "---------------------------------------\n"
    " ---- DEBUG ---- \nstart, end = 1, 5\n"
    "SceneBase::name_ = hip\n parent: root\n"
    " JointNode::trans_ = <<0 0 0 0>>\n JointNode::jori_ = <<0 0 0 0>>\n"
    " JointNode::Translate0 =  2,3 //\n JointNode::Translate1 = \n JointNode::Translate2 = \n"
    " JointNode::Rotate0 = \n JointNode::Rotate1 = \n JointNode::Rotate2 = \n";

class DumpFeedCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id in the name keeps test processes that run in parallel out of each other's
        // folders.
        directory = std::filesystem::temp_directory_path() /
                    ("plimbo-dump-feed-" + std::to_string(::getpid()));
        std::filesystem::create_directories(directory);
    }
    void TearDown() override { std::filesystem::remove_all(directory); }

    std::string write(const char* name, const std::string& bytes) {
        const std::filesystem::path path = directory / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    std::filesystem::path directory;
    FakeHttpClient http;
    CapturedStream out;
    CapturedStream errors;
};

TEST_F(DumpFeedCommand, ALocalFileIsReadAndDumped) {
    // A local file needs no HTTP client, so nullptr is passed.
    EXPECT_EQ(runDumpFeed(write("feed.xml", kDocument), nullptr, out.file(), errors.file()),
              kDumpFeedOk);
    EXPECT_EQ(out.text(), kExpectedDump);
    EXPECT_EQ(errors.text(), "");
}

TEST_F(DumpFeedCommand, AWebAddressIsDownloaded) {
    http.reply("http://feeds.test/a", kDocument);
    EXPECT_EQ(runDumpFeed("http://feeds.test/a", &http, out.file(), errors.file()), kDumpFeedOk);
    EXPECT_EQ(out.text(), kExpectedDump);
    ASSERT_EQ(http.requests().size(), 1u);
    EXPECT_EQ(http.requests()[0].userAgent, "Plimbo 3D RSS Reader");
}

TEST_F(DumpFeedCommand, UnreadableAddressesFailWithoutDump) {
    for (const std::string& address :
         {std::string("no/such/file.xml"), std::string("file:///etc/passwd"),
          std::string("http://feeds.test/missing"), directory.string()}) {
        SCOPED_TRACE(address);
        EXPECT_EQ(runDumpFeed(address, &http, out.file(), errors.file()), kDumpFeedNotRead);
    }
    EXPECT_EQ(out.text(), "");
    EXPECT_NE(errors.text().find("Cannot read \"file:///etc/passwd\": only http and https"),
              std::string::npos);
}

TEST_F(DumpFeedCommand, AMalformedDocumentDumpsWhatParsed) {
    const std::string path = write("broken.xml", "<rss><channel><title>T</title><item></rss>");
    EXPECT_EQ(runDumpFeed(path, nullptr, out.file(), errors.file()), kDumpFeedMalformed);
    // Parsing stops at the error, but the channel title read before it is still dumped.
    EXPECT_EQ(out.text().substr(0, 12), "  TITLE: T\n ");
    EXPECT_EQ(errors.text().substr(0, 22), "Parse error at line 1:");
}

}  // namespace
}  // namespace plimbo
