// Reading a class list: its lines, its errors and its commands' files.
#include "runner/class_list.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <system_error>

#include "robot/command.h"
#include "robot/robot_name.h"

namespace runner {
namespace {

bool Blank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && Blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && Blank(text.back())) text.remove_suffix(1);
  return text;
}

bool HasControlCharacter(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
  }
  return false;
}

// The splitter's message as a part of ours: "The robot's command has a
// single quote that is not closed." becomes "the robot's command has a
// single quote that is not closed".
std::string AsClause(std::string message) {
  if (!message.empty() && message.back() == '.') message.pop_back();
  if (!message.empty() && message.front() >= 'A' && message.front() <= 'Z') {
    message.front() = static_cast<char>(message.front() - 'A' + 'a');
  }
  return message;
}

// `word` taken from `folder` when it is relative.
std::string FromFolder(const std::filesystem::path& folder, const std::string& word) {
  if (folder.empty() || word.front() == '/') return word;
  return (folder / word).string();
}

// The words of a command with the files it names taken from `folder`, as
// the header says.
std::vector<std::string> FromFolder(const std::filesystem::path& folder,
                                    std::vector<std::string> words) {
  const robot::ProgramWord program = robot::FindProgramWord(words);
  if (words.front().find('/') != std::string::npos) {
    words.front() = FromFolder(folder, words.front());
  }
  if (program.index != 0 && program.file) {
    words[program.index] = FromFolder(folder, words[program.index]);
  }
  return words;
}

}  // namespace

ClassList ParseClassList(std::string_view text, const std::string& path) {
  ClassList list;
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
  if (text.substr(0, BYTE_ORDER_MARK.size()) == BYTE_ORDER_MARK) {
    text.remove_prefix(BYTE_ORDER_MARK.size());
  }
  std::map<std::string, std::size_t, std::less<>> lines_by_name;
  const auto refuse = [&](std::size_t line, const std::string& why) {
    list.robots.clear();
    list.error = path + ":" + std::to_string(line) + ": " + why;
    return list;
  };
  for (std::size_t number = 1; !text.empty(); ++number) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (Trimmed(line).empty() || line.front() == '#') continue;

    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) {
      return refuse(number, "no tab between the robot's name and its command");
    }
    const std::string name(Trimmed(line.substr(0, tab)));
    const std::string_view command = line.substr(tab + 1);
    if (name.empty()) return refuse(number, "no robot's name before the tab");
    if (HasControlCharacter(name))
      return refuse(number, "the robot's name has a control character");
    if (name == robot::BUILT_IN_NAME) return refuse(number, name + " is the built-in robot's name");
    if (Trimmed(command).empty()) return refuse(number, "no command after the robot's name");
    robot::CommandWords words = robot::SplitCommand(command);
    if (!words.error.empty()) return refuse(number, AsClause(words.error));
    const auto [first, fresh] = lines_by_name.emplace(name, number);
    if (!fresh) {
      return refuse(number,
                    name + " is named twice, first on line " + std::to_string(first->second));
    }
    list.robots.push_back({.name = name,
                           .command = std::string(command),
                           .words = FromFolder(folder, std::move(words.words)),
                           .line = number});
  }
  if (list.robots.empty()) list.error = path + ": no robot in the class list";
  return list;
}

ClassList ReadClassList(const std::string& path) {
  const auto cannot_read = [&](int error) {
    return ClassList{
        {}, "cannot read the class list " + path + ": " + std::generic_category().message(error)};
  };
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                             &std::fclose);
  if (!file) return cannot_read(errno);
  std::string text(MAX_CLASS_LIST_BYTES + 1, '\0');
  const std::size_t got = std::fread(text.data(), 1, text.size(), file.get());
  if (std::ferror(file.get()) != 0) return cannot_read(errno);
  if (got > MAX_CLASS_LIST_BYTES) {
    return ClassList{{},
                     path + ": longer than " + std::to_string(MAX_CLASS_LIST_BYTES >> 20) +
                         " MiB, too long for a class list"};
  }
  text.resize(got);
  return ParseClassList(text, path);
}

}  // namespace runner
