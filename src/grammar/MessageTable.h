// Message tables: plain-text files that attach balloon messages to actions
// and set the greeting. One line per message, "action seconds hour text",
// where action "-" is the greeting, hour "*" is any hour and "\n" in the text
// is a line break. Lines that do not begin with a digit or "-" are comments.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace plimbo {

class PlimboViewerIF;

namespace platform {
class MessageBoxService;
}

// Bytes of a line that count; the rest of a longer line is ignored.
inline constexpr std::size_t kMessageLineLength = 511;
// Larger files are not message tables; they are refused.
inline constexpr std::size_t kMaxMessageTableSize = std::size_t{16} << 20;

// Reads the table at `path` into the viewer's greeting and action table.
// False, silently, when the path is empty or the file cannot be opened;
// false with a warning on stderr when it is larger than
// kMaxMessageTableSize. A line for an action that no "anim" line defined is
// reported with a message box owned by the main window; the other lines
// still load.
bool loadMessageTable(const std::string& path, PlimboViewerIF& viewer,
                      platform::MessageBoxService& messageBox);

// The same for a table already in memory.
void readMessageTable(std::string_view text, PlimboViewerIF& viewer,
                      platform::MessageBoxService& messageBox);

// The message text of a line: the two bytes "\n" become a blank and a line
// feed. Bytes that are the second half of a Shift_JIS character are never
// taken for the backslash.
std::string expandLineBreaks(std::string_view text);

}  // namespace plimbo
