// A robot's command split into the words it is started with, as a shell
// would split it but with nothing expanded.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace robot {

// A command split into words as a POSIX shell splits them (blanks between
// words; single quotes; double quotes, inside which a backslash escapes only
// $, `, ", \ and a line feed; a backslash outside quotes), with no expansion
// of any kind: $, ~, *, ;, | and the like are plain characters. `error` is
// set, and `words` empty, for an unclosed quote, a trailing backslash or a
// command without a word.
struct CommandWords {
  std::vector<std::string> words;
  std::string error;
};
CommandWords SplitCommand(std::string_view command);

}  // namespace robot
