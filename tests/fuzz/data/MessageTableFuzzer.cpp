// Arbitrary bytes as a message table: every line either attaches a message
// to a defined action, sets the greeting, is reported as undefined or is
// skipped.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "grammar/MessageTable.h"
#include "platform/MessageBox.h"
#include "support/TestViewer.h"

namespace {

// Traps so the fuzzing engine records this input as a crash.
void check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

class CountingMessageBox final : public plimbo::platform::MessageBoxService {
  public:
    plimbo::platform::MessageResult show(
        const plimbo::platform::MessageBoxRequest& request) override {
        // Each report from the table carries this caption; every report counts as one line.
        check(request.caption == "MessageFile");
        ++shown;
        return plimbo::platform::MessageResult::Ok;
    }
    std::size_t shown = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    plimbo::testing::TestViewer viewer;
    for (const int defined : {0, 3, 7, 999}) {
        // Gives four action slots their own numbers, so some lines can name a defined action.
        viewer.animation.actions[defined].number = defined;
    }
    CountingMessageBox box;
    plimbo::readMessageTable(text, viewer, box);

    std::size_t attached = 0;
    for (const auto& action : viewer.animation.actions) {
        for (const auto& message : action.messages) {
            // Every attached message fits within kMessageLineLength.
            check(message.text.size() <= plimbo::kMessageLineLength);
            ++attached;
        }
    }
    std::size_t lines = 0;
    // n newlines bound the text to n + 1 lines: "a\nb" has one newline and two lines.
    for (const char c : text) {
        lines += c == '\n';
    }
    // A line yields at most one attached message or one report; skipped lines and the greeting
    // yield neither.
    check(attached + box.shown <= lines + 1);
    // The pending text on the viewer is bounded by the same length.
    check(viewer.pending.size() <= plimbo::kMessageLineLength);
    return 0;
}
