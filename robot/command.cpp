// The splitting of a robot's command into words.
#include "robot/command.h"

#include <cstddef>
#include <utility>

namespace robot {

CommandWords SplitCommand(std::string_view command) {
  CommandWords result;
  std::string word;
  bool in_word = false;
  const auto fail = [&](const char* message) {
    result.words.clear();
    result.error = message;
    return result;
  };
  for (std::size_t i = 0; i < command.size(); ++i) {
    const char c = command[i];
    if (c == ' ' || c == '\t' || c == '\n') {
      if (in_word) result.words.push_back(std::move(word));
      word.clear();
      in_word = false;
    } else if (c == '\\') {
      if (i + 1 == command.size()) return fail("The robot's command ends with a backslash.");
      ++i;
      // A backslash before a line feed joins the lines; before anything
      // else it keeps the character as it is.
      if (command[i] != '\n') {
        word += command[i];
        in_word = true;
      }
    } else if (c == '\'') {
      const std::size_t close = command.find('\'', i + 1);
      if (close == std::string_view::npos) {
        return fail("The robot's command has a single quote that is not closed.");
      }
      word.append(command.substr(i + 1, close - i - 1));
      in_word = true;
      i = close;
    } else if (c == '"') {
      in_word = true;
      for (++i;; ++i) {
        if (i == command.size()) {
          return fail("The robot's command has a double quote that is not closed.");
        }
        const char d = command[i];
        if (d == '"') break;
        if (d == '\\' && i + 1 < command.size()) {
          const char next = command[i + 1];
          if (next == '\n') {
            ++i;
            continue;
          }
          if (next == '$' || next == '`' || next == '"' || next == '\\') {
            word += next;
            ++i;
            continue;
          }
        }
        word += d;
      }
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) result.words.push_back(std::move(word));
  if (result.words.empty()) return fail("The robot's command is empty.");
  return result;
}

}  // namespace robot
