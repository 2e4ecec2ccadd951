/*
 * Runs four threads that each parse 200 small documents with a fresh reader, all writing
 * diagnostics to one shared sink, and counts per thread every result whose <m> text differs from
 * the expected bytes; all four counts must stay zero.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "xml/MyInternetClass2.h"
#include "xml/XmlLookup.h"

namespace plimbo {
namespace {

// The feed thread parses while the main thread may: the layer must keep no
// shared state (conversion descriptors included).
TEST(XmlConcurrency, ParsesOnSeveralThreadsAtOnceAgree) {
    // The same message in four forms: declared Shift_JIS, declared EUC-JP, undeclared UTF-8 and
    // undeclared raw bytes. Each one must end up as the same stored text.
    const std::string documents[] = {
        "<?xml version=\"1.0\" encoding=\"shift-jis\"?><r><m v=\"\x95\x5C\">\x82\xA0</m></r>",
        "<?xml version=\"1.0\" encoding=\"euc-jp\"?><r><m v=\"\xC9\xBD\">\xA4\xA2</m></r>",
        "<r><m v=\"\xE8\xA1\xA8\">\xE3\x81\x82</m></r>",
        "<r><m v=\"x\">\x82\xA0</m></r>",
    };
    std::FILE* sink = std::fopen("/dev/null", "w");
    ASSERT_NE(sink, nullptr);
    // Each counter is written only by its own thread, so no lock is needed, and joining before the
    // check makes the writes visible.
    std::vector<int> failures(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // (t + round) % 4 rotates the documents so the threads tend to be in different encodings
        // at the same moment; for example, thread 1 in round 2 takes documents[3].
        threads.emplace_back([&, t] {
            for (int round = 0; round < 200; ++round) {
                MyInternetClass2 reader(sink);
                reader.appendToBuffer(documents[(t + round) % 4]);
                MyXML root;
                reader.parseInto(&root);
                const MyXML* message = findNode(&root, "m");
                if (message == nullptr || message->text() != "\x82\xA0") {
                    ++failures[t];
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    std::fclose(sink);
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace plimbo
