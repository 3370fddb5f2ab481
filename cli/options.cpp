// The parse through getopt_long and the help made from the table.
#include "cli/options.h"

#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <set>
#include <stdexcept>
#include <string_view>

namespace cli {
namespace {

// getopt_long gives a long option back as this plus its row, clear of the
// letters and of the 1 it gives an operand back as.
constexpr int LONG_BASE = 0x100;

// "--jobs" of "--jobs=4".
std::string_view Spelling(std::string_view argument) {
  return argument.substr(0, argument.find('='));
}

void CheckTable(const std::vector<Option>& options) {
  std::set<std::string> names;
  std::set<char> letters;
  for (const Option& option : options) {
    if (option.name.empty()) continue;
    if (!names.insert(option.name).second)
      throw std::invalid_argument("two options are called --" + option.name);
    if (option.letter != 0 && !letters.insert(option.letter).second)
      throw std::invalid_argument(std::string("two options are called -") + option.letter);
  }
  for (const Option& option : options) {
    std::vector<std::string> related = option.excludes;
    for (const std::vector<std::string>& any : option.needs) {
      if (any.empty()) throw std::invalid_argument("--" + option.name + " needs nothing named");
      related.insert(related.end(), any.begin(), any.end());
    }
    for (const std::string& name : related) {
      if (names.count(name) == 0) {
        throw std::invalid_argument("--" + option.name + " is related to --" + name +
                                    ", which is not an option");
      }
    }
  }
}

// The first relation that the options given break, in the order given; empty
// when none is broken.
std::string BrokenRelation(const std::vector<Option>& options,
                           const std::vector<std::string>& given) {
  const auto was_given = [&](const std::string& name) {
    return std::find(given.begin(), given.end(), name) != given.end();
  };
  for (const std::string& name : given) {
    const auto option = std::find_if(options.begin(), options.end(),
                                     [&](const Option& o) { return o.name == name; });
    for (const std::string& other : option->excludes) {
      if (was_given(other)) return "--" + name + " and --" + other + " do not go together";
    }
    for (const std::vector<std::string>& any : option->needs) {
      if (std::any_of(any.begin(), any.end(), was_given)) continue;
      std::string error = "--" + name + " needs --" + any.front();
      for (std::size_t i = 1; i < any.size(); ++i) error += " or --" + any[i];
      return error;
    }
  }
  return {};
}

// "  -j, --jobs=N" or "      --max-ticks=N".
std::string Names(const Option& option) {
  std::string names = option.letter != 0 ? std::string("  -") + option.letter + ", " : "      ";
  names += "--" + option.name;
  if (!option.value.empty()) names += "=" + option.value;
  return names;
}

// `text` in lines of at most `width` columns, every line after the first
// indented by `indent`; a word longer than a line stands on its own.
std::string Wrap(const std::string& text, std::size_t indent, std::size_t width) {
  std::string out;
  std::size_t column = indent;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    const std::string_view word(text.data() + at, end - at);
    if (column > indent && column + 1 + word.size() > width) {
      out += "\n" + std::string(indent, ' ');
      column = indent;
    } else if (column > indent) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    at = end + 1;
  }
  return out;
}

}  // namespace

Parsed Parse(const std::vector<Option>& options, int argc, const char* const* argv) {
  CheckTable(options);
  // A leading "-" hands operands back in order, which also keeps getopt_long
  // from stopping at the first of them under POSIXLY_CORRECT; ":" tells a
  // missing value from an unknown option.
  std::string letters = "-:";
  std::vector<::option> longs;
  for (std::size_t row = 0; row < options.size(); ++row) {
    const Option& option = options[row];
    if (option.name.empty()) continue;
    const int has_value = option.value.empty() ? no_argument : required_argument;
    longs.push_back({option.name.c_str(), has_value, nullptr, LONG_BASE + static_cast<int>(row)});
    if (option.letter != 0) {
      letters += option.letter;
      if (has_value == required_argument) letters += ':';
    }
  }
  longs.push_back({nullptr, 0, nullptr, 0});

  // getopt_long may reorder the arguments it is given, so it gets a copy.
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) args.push_back(const_cast<char*>(argv[i]));
  args.push_back(nullptr);
  char* const* const argument = args.data();

  const auto row_of = [&](int code) -> const Option* {
    if (code >= LONG_BASE) return &options[static_cast<std::size_t>(code - LONG_BASE)];
    for (const Option& option : options)
      if (!option.name.empty() && option.letter == code) return &option;
    return nullptr;
  };

  Parsed parsed;
  ::opterr = 0;
  ::optind = 0;  // 0, not 1: start afresh, as for a new program
  for (;;) {
    const int code = ::getopt_long(argc, argument, letters.c_str(), longs.data(), nullptr);
    if (code == -1) break;
    if (code == 1) {
      parsed.operands.emplace_back(::optarg);
      continue;
    }
    // A wrong argument comes back as '?' or ':', with the option it names,
    // if any, in optopt.
    const bool wrong = code == '?' || code == ':';
    const int found = wrong ? ::optopt : code;
    const Option* option = found != 0 ? row_of(found) : nullptr;
    if (option == nullptr) {
      // An unknown letter, or a long name that is no option's (or the start
      // of several).
      const std::string unknown = found != 0 ? std::string("-") + static_cast<char>(found)
                                             : std::string(Spelling(argument[::optind - 1]));
      parsed.error = "unknown option '" + unknown + "'";
      return parsed;
    }
    if (found >= LONG_BASE) {
      // getopt_long takes the start of a long name for the whole of it; we
      // do not, so that a typo is never taken for another option. The name
      // stands one argument back, or two when its value came apart from it.
      const bool apart = !wrong && ::optarg != nullptr && ::optarg == argument[::optind - 1];
      const std::string_view typed = Spelling(argument[::optind - (apart ? 2 : 1)]);
      if (typed.substr(2) != option->name) {
        parsed.error = "unknown option '" + std::string(typed) + "'";
        return parsed;
      }
    }
    if (wrong) {
      parsed.error = "--" + option->name + (code == ':' ? " needs a value" : " takes no value");
      return parsed;
    }
    const std::string value = ::optarg != nullptr && !option->value.empty() ? ::optarg : "";
    if (option->take) {
      if (const std::optional<std::string> wanted = option->take(value)) {
        parsed.error = "--" + option->name + " " + *wanted + ", not '" + value + "'";
        return parsed;
      }
    }
    parsed.given.push_back(option->name);
    if (option->ends) return parsed;
  }
  for (int i = ::optind; i < argc; ++i) parsed.operands.emplace_back(argument[i]);
  parsed.error = BrokenRelation(options, parsed.given);
  return parsed;
}

Parsed Parse(const std::vector<Option>& options, const std::vector<std::string>& args) {
  std::vector<const char*> argv{""};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  return Parse(options, static_cast<int>(argv.size()), argv.data());
}

std::string Help(const std::vector<Option>& options, std::size_t width) {
  // The help of every option starts in one column, past the longest names
  // that leave it room; longer names put their help on the next line.
  constexpr std::size_t MAX_COLUMN = 30;
  std::size_t column = 0;
  for (const Option& option : options) {
    const std::size_t names = Names(option).size() + 2;
    if (!option.name.empty() && names <= MAX_COLUMN) column = std::max(column, names);
  }

  std::string help;
  bool in_options = false;
  for (const Option& option : options) {
    if (option.name.empty()) {
      if (!help.empty()) help += '\n';
      help += option.help;
      if (help.empty() || help.back() != '\n') help += '\n';
      in_options = false;
      continue;
    }
    if (!in_options && !help.empty()) help += '\n';
    in_options = true;
    std::string line = Names(option);
    if (line.size() + 2 > column) {
      line += "\n" + std::string(column, ' ');
    } else {
      line += std::string(column - line.size(), ' ');
    }
    help += line + Wrap(option.help, column, width) + "\n";
  }
  return help;
}

std::string TryHelp(const std::string& program) {
  return "Try '" + program + " --help' for more information.";
}

Take Text(std::string& target) {
  return [&target](const std::string& value) -> std::optional<std::string> {
    target = value;
    return std::nullopt;
  };
}

Take Set(bool& target) {
  return [&target](const std::string&) -> std::optional<std::string> {
    target = true;
    return std::nullopt;
  };
}

Take Decimal(double& target, double min, double max) {
  const auto shortest = [](double number) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, number);
    return std::string(text, result.ptr);
  };
  return [&target, min, max, range = shortest(min) + " to " + shortest(max)](
             const std::string& value) -> std::optional<std::string> {
    double number = 0;
    const char* end = value.data() + value.size();
    const auto [ptr, ec] = std::from_chars(value.data(), end, number);
    // NaN compares false with everything, so it fails the range too.
    if (ec == std::errc() && ptr == end && !value.empty() && number >= min && number <= max) {
      target = number;
      return std::nullopt;
    }
    return "takes a number from " + range;
  };
}

}  // namespace cli
