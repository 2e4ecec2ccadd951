/*
 * Reads one feed outside the viewer: the reader is opened, pointed at a disk file or an address,
 * read and parsed, and its feed dump printed. The parsed joints then move into a fresh scene tree
 * with the document's frame range, and that tree is dumped after the feed. An exception before the
 * parse ends closes the reader and returns kDumpFeedNotRead; otherwise the parse outcome picks the
 * status.
 */
#include "feed/DumpFeedCommand.h"

#include <sys/stat.h>

#include <exception>
#include <utility>

#include "feed/MyInternetClass.h"
#include "feed/TransportError.h"
#include "scene/SceneTree.h"

namespace plimbo {
namespace {

bool isExistingFile(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

int runDumpFeed(const std::string& address, platform::HttpClient* http, std::FILE* out,
                std::FILE* errors, FeedSettings settings) {
    settings.diagnostics = errors;
    settings.dumpOut = out;
    MyInternetClass reader(http, settings);
    try {
        reader.open(std::string(MyInternetClass::kAgent));
        // Only a regular file counts, so a directory or a missing path is handed to openUrl.
        if (isExistingFile(address)) {
            reader.openFile(address);
        } else {
            reader.openUrl(address);
        }
        reader.readAll();
        reader.parseFeed();
    } catch (const std::exception& error) {
        std::fprintf(errors, "Cannot read \"%s\": %s\n", address.c_str(), error.what());
        reader.close();
        return kDumpFeedNotRead;
    }
    reader.dumpFeed(out);
    SceneTree tree;
    FeedDocument& document = reader.document();
    for (auto& joint : document.joints) {
        tree.addJoint(std::move(joint));
    }
    document.joints.clear();
    tree.setStartFrame(document.sceneStart);
    tree.setEndFrame(document.sceneEnd);
    tree.dump(out);
    reader.close();
    const ParseOutcome outcome = reader.lastParseOutcome();
    return outcome == ParseOutcome::kFirstPass || outcome == ParseOutcome::kSecondPass
               ? kDumpFeedOk
               : kDumpFeedMalformed;
}

}  // namespace plimbo
