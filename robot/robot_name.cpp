// The program word of a command by the interpreters' own rules, and the
// naming of robots side by side.
#include "robot/robot_name.h"

#include <algorithm>
#include <cctype>  // isdigit
#include <initializer_list>
#include <map>
#include <set>

#include "robot/command.h"
#include "robot/protocol.h"

namespace robot {
namespace {

using Words = std::initializer_list<std::string_view>;

// How an interpreter reads its command line, as far as finding its program
// goes. Options not listed take no word of their own: flags, and values
// joined to their option ("-Wignore", "--max-old-space-size=64").
struct Interpreter {
  Words names = {};
  Words takes_value = {};     // the next word is the option's value
  Words inline_code = {};     // the program is the next word's text, no file
  Words file_value = {};      // the next word is the program's file
  Words module_value = {};    // the next word names the program, but not as a file
  bool plus_options = false;  // "+o" is an option, as in a shell
  bool plain_is_file = true;  // java's first word is a class
};

// The options below are the ones each interpreter documents as taking a
// separate word; lua's -e runs before the script, so it only takes a value.
const Interpreter INTERPRETERS[] = {
    {.names = {"python", "pypy"},
     .takes_value = {"-X", "-W", "--check-hash-based-pycs"},
     .inline_code = {"-c"},
     .module_value = {"-m"}},
    {.names = {"perl"}, .inline_code = {"-e", "-E"}},
    {.names = {"ruby"}, .takes_value = {"-I", "-r", "-C", "-E"}, .inline_code = {"-e"}},
    {.names = {"node", "nodejs"},
     .takes_value = {"-r", "--require", "--import", "--loader", "--experimental-loader", "-C",
                     "--conditions", "--input-type", "--title"},
     .inline_code = {"-e", "--eval", "-p", "--print"}},
    {.names = {"sh", "bash", "dash", "zsh", "ksh"},
     .takes_value = {"-o", "+o", "-O", "+O"},
     .inline_code = {"-c"},
     .plus_options = true},
    {.names = {"lua", "luajit"}, .takes_value = {"-e", "-l"}},
    {.names = {"php"},
     .takes_value = {"-c", "-d", "-z"},
     .inline_code = {"-r"},
     .file_value = {"-f"}},
    {.names = {"Rscript"}, .inline_code = {"-e"}},
    {.names = {"tclsh"}},
    {.names = {"java"},
     .takes_value = {"-cp", "-classpath", "--class-path", "-p", "--module-path", "--add-modules"},
     .file_value = {"-jar"},
     .module_value = {"-m", "--module"},
     .plain_is_file = false},
};

bool Holds(Words words, std::string_view word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

// The parts of a path between its slashes, without the empty ones and ".".
std::vector<std::string_view> PathParts(std::string_view path) {
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    if (!part.empty() && part != ".") parts.push_back(part);
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return parts;
}

// The last part of `path`, or `path` itself when it has none ("/", ".").
std::string LastPart(std::string_view path) {
  const std::vector<std::string_view> parts = PathParts(path);
  return std::string(parts.empty() ? path : parts.back());
}

const Interpreter* InterpreterOf(std::string_view program) {
  std::string name = LastPart(program);
  // "python3.12" is python, "lua5.4" lua.
  while (!name.empty() &&
         (std::isdigit(static_cast<unsigned char>(name.back())) != 0 || name.back() == '.')) {
    name.pop_back();
  }
  for (const Interpreter& interpreter : INTERPRETERS) {
    if (Holds(interpreter.names, name)) return &interpreter;
  }
  return nullptr;
}

// The program word's file with the name of its folder before it, where it
// has one: "alice/robot.py" for "/home/class/alice/robot.py".
std::string FileWithFolder(std::string_view path) {
  const std::vector<std::string_view> parts = PathParts(path);
  if (parts.size() < 2) return LastPart(path);
  return std::string(parts[parts.size() - 2]) + "/" + std::string(parts.back());
}

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

}  // namespace

ProgramWord FindProgramWord(const std::vector<std::string>& words) {
  const Interpreter* interpreter = InterpreterOf(words.front());
  if (interpreter == nullptr) return {};
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word == "--")
      return i + 1 < words.size() ? ProgramWord{i + 1, interpreter->plain_is_file} : ProgramWord{};
    const bool option = word.size() > 1 &&
                        (word.front() == '-' || (interpreter->plus_options && word.front() == '+'));
    if (!option) return {i, interpreter->plain_is_file};
    if (Holds(interpreter->inline_code, word)) return {};
    const bool file = Holds(interpreter->file_value, word);
    if (file || Holds(interpreter->module_value, word)) {
      return i + 1 < words.size() ? ProgramWord{i + 1, file} : ProgramWord{};
    }
    if (Holds(interpreter->takes_value, word)) ++i;
  }
  return {};
}

std::string ProgramFileName(const std::vector<std::string>& words) {
  return LastPart(words[FindProgramWord(words).index]);
}

std::string ProgramFileName(std::string_view command) {
  const CommandWords split = SplitCommand(command);
  return split.words.empty() ? std::string() : ProgramFileName(split.words);
}

Names NameRobots(const std::vector<NameEntry>& entries) {
  Names result;
  std::set<std::string> taken{std::string(BUILT_IN_NAME)};
  std::map<std::string, const NameEntry*> listed;
  for (const NameEntry& entry : entries) {
    if (entry.kind != NameEntry::Kind::Listed) continue;
    if (entry.name == BUILT_IN_NAME) {
      result.error = entry.origin + ": " + entry.name + " is the built-in robot's name";
      return result;
    }
    const auto [at, fresh] = listed.emplace(entry.name, &entry);
    if (!fresh) {
      result.error =
          entry.origin + ": " + entry.name + " is named twice, first at " + at->second->origin;
      return result;
    }
    taken.insert(entry.name);
  }

  // The file names that more than one program named by its file has.
  std::map<std::string, std::size_t> file_names;
  for (const NameEntry& entry : entries) {
    if (entry.kind == NameEntry::Kind::Program && entry.name.empty()) {
      ++file_names[ProgramFileName(entry.words)];
    }
  }

  for (const NameEntry& entry : entries) {
    if (entry.kind == NameEntry::Kind::Listed) {
      result.names.push_back(entry.name);
      continue;
    }
    if (entry.kind == NameEntry::Kind::BuiltIn) {
      result.names.emplace_back(BUILT_IN_NAME);
      continue;
    }
    std::string name = entry.name;
    if (name.empty()) {
      const ProgramWord word = FindProgramWord(entry.words);
      name = ProgramFileName(entry.words);
      if (file_names[name] > 1 && word.file) name = FileWithFolder(entry.words[word.index]);
    }
    std::string given = name;
    for (int number = 2; taken.count(given) != 0; ++number) {
      given = name + "-" + std::to_string(number);
    }
    if (given != name) {
      result.messages.push_back("the robot '" + entry.command + "' is named " + Quoted(given) +
                                ", as " + Quoted(name) + " is taken");
    }
    taken.insert(given);
    result.names.push_back(std::move(given));
  }
  return result;
}

}  // namespace robot
