// Reads the source tree the way a reviewer would: which module includes
// which, and where the window-system headers appear. A include that points
// the wrong way builds fine today and turns into a link cycle later.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Graph = std::map<std::string, std::set<std::string>>;

// platform/qt and render/context are the window-system halves of their
// modules and count as modules of their own.
std::string moduleOf(const std::string& relative) {
    // A prefix test through rfind at position 0. "platform/qt/x.h" maps to "platform/qt", while
    // "platform/x.h" falls through to "platform".
    for (const char* sub : {"platform/qt", "render/context"}) {
        if (relative.rfind(std::string(sub) + "/", 0) == 0)
            return sub;
    }
    // The first path component names the module. A path without '/' comes back whole.
    return relative.substr(0, relative.find('/'));
}

// One include directive. The file path is relative to src with forward slashes, the target is kept
// as written, and angled records whether it used <>.
struct Include {
    std::string file;
    std::string target;
    bool angled;
};

std::vector<Include> scanIncludes(const fs::path& src) {
    // Group 1 is the opening delimiter and group 2 the name. The line must start with optional
    // blanks and '#', so text merely mentioning #include mid-line is ignored.
    static const std::regex directive(R"(^\s*#\s*include\s*([<"])([^">]+)[">])");
    std::vector<Include> found;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const auto ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h"))
            continue;
        std::ifstream in(entry.path());
        std::string line;
        std::smatch m;
        while (std::getline(in, line)) {
            if (std::regex_search(line, m, directive))
                found.push_back(
                    {fs::relative(entry.path(), src).generic_string(), m[2], m[1] == "<"});
        }
    }
    return found;
}

// Returns one cycle as a path a -> ... -> a, or nothing.
std::optional<std::vector<std::string>> findCycle(const Graph& graph) {
    // operator[] inserts 0 on first lookup. A node that appears only as an edge target therefore
    // starts out as new.
    std::map<std::string, int> state;  // 0 new, 1 on the stack, 2 done
    std::vector<std::string> stack;
    std::optional<std::vector<std::string>> cycle;
    // The lambda is held in a std::function so it can call itself.
    std::function<bool(const std::string&)> visit = [&](const std::string& node) {
        state[node] = 1;
        stack.push_back(node);
        auto it = graph.find(node);
        if (it != graph.end()) {
            for (const auto& next : it->second) {
                // Meeting a node still on the stack closes a loop. With the stack app, render,
                // scene and the edge to render, the slice from render plus render gives render ->
                // scene -> render.
                if (state[next] == 1) {
                    auto from = std::find(stack.begin(), stack.end(), next);
                    cycle = std::vector<std::string>(from, stack.end());
                    cycle->push_back(next);
                    return true;
                }
                // On success the stack is left unpopped, because the search ends there.
                if (state[next] == 0 && visit(next))
                    return true;
            }
        }
        stack.pop_back();
        state[node] = 2;
        return false;
    };
    // Each unvisited node starts a search, so disconnected parts are covered. The map's sorted
    // order makes the reported cycle repeatable.
    for (const auto& [node, edges] : graph) {
        if (state[node] == 0 && visit(node))
            return cycle;
    }
    return std::nullopt;
}

std::string joined(const std::vector<std::string>& path) {
    std::string out;
    for (const auto& step : path)
        out += (out.empty() ? "" : " -> ") + step;
    return out;
}

// PLIMBO_SOURCE_DIR has to be defined by the build.
const fs::path kSource = fs::path(PLIMBO_SOURCE_DIR) / "src";

}  // namespace

TEST(ModuleLayout, FindCycleReportsALoopAndAcceptsATree) {
    const Graph tree{{"app", {"viewer", "render"}}, {"render", {"viewer"}}, {"viewer", {}}};
    EXPECT_FALSE(findCycle(tree));
    const Graph loop{{"app", {"render"}}, {"render", {"scene"}}, {"scene", {"render"}}};
    const auto cycle = findCycle(loop);
    ASSERT_TRUE(cycle);
    EXPECT_EQ(joined(*cycle), "render -> scene -> render");
}

TEST(ModuleLayout, OnlyTheApplicationAndTheEntryPointIncludeTheApplicationCore) {
    for (const auto& inc : scanIncludes(kSource)) {
        if (inc.angled || inc.target.rfind("app/", 0) != 0)
            continue;
        const auto module = moduleOf(inc.file);
        EXPECT_TRUE(module == "app" || module == "main") << inc.file << " includes " << inc.target;
    }
}

TEST(ModuleLayout, ModuleIncludesPointOneWay) {
    Graph graph;
    for (const auto& inc : scanIncludes(kSource)) {
        // Angled includes and same-folder names without '/' cannot name another module.
        if (inc.angled || inc.target.find('/') == std::string::npos)
            continue;
        // Only targets that exist under src count. Quoted includes of outside headers are dropped
        // this way.
        if (!fs::exists(kSource / inc.target))
            continue;
        const auto from = moduleOf(inc.file);
        const auto to = moduleOf(inc.target);
        // This registers the including module as a node even when all its includes stay inside it,
        // so the size check sees it.
        graph[from];
        if (from != to)
            graph[from].insert(to);
    }
    // Five or fewer modules means the scan looked in the wrong place.
    ASSERT_GT(graph.size(), 5u) << "the scan found no modules under " << kSource;
    const auto cycle = findCycle(graph);
    EXPECT_FALSE(cycle) << "modules include each other: " << joined(*cycle);
}

TEST(ModuleLayout, WindowSystemHeadersStayInThePlatformLayer) {
    static const std::regex windowSystem(
        R"(^(Q[A-Za-z]+|Qt[A-Za-z]+/.*|X11/.*|xcb/.*|EGL/.*|GL/glx.*)$)");
    const std::set<std::string> allowed{"platform/qt", "render/context", "main"};
    int seen = 0;
    for (const auto& inc : scanIncludes(kSource)) {
        if (!inc.angled || !std::regex_match(inc.target, windowSystem))
            continue;
        ++seen;
        EXPECT_TRUE(allowed.count(moduleOf(inc.file)))
            << inc.file << " includes <" << inc.target << ">";
    }
    // This guards against the test passing only because nothing was matched.
    EXPECT_GT(seen, 0) << "the pattern matched no include at all; the scan is broken";
}
