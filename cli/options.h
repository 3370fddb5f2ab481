// A program's command line as one table of options, each with its names, its
// help and the check of its value: the help is made from the table, and the
// parse takes the forms GNU programs take, through the C library's getopt_long.
#pragma once

#include <charconv>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace cli {

// Checks an option's value and keeps it. When the value is refused it returns
// what the option takes instead ("takes a whole number from 1 to 1024"), for
// the message "--jobs takes a whole number from 1 to 1024, not 'two'".
using Take = std::function<std::optional<std::string>(const std::string& value)>;

// One row of the table. A row without a name is a paragraph of the help,
// printed as it stands between the options around it.
struct Option {
  std::string name{};   // the long form, without its "--"
  char letter = 0;      // the short form, or 0 for none
  std::string value{};  // the help's name for its value ("N"); empty: it takes none
  std::string help{};
  Take take{};        // called with "" for an option that takes no value
  bool ends = false;  // the parse stops once it is given (--help, --version)
  // What else the command line must or must not hold when this option is
  // given: each entry of `needs` lists the long names of which at least one
  // must be given too ("--first needs --of", "--pictures-map needs
  // --pictures or --report"); none of `excludes` may be ("--check and
  // --generate do not go together").
  std::vector<std::vector<std::string>> needs{};
  std::vector<std::string> excludes{};
};

struct Parsed {
  std::vector<std::string> operands;  // the arguments that are not options, in order
  std::vector<std::string> given;     // the long names of the options given, in order
  std::string error;                  // one line on what is wrong; empty when nothing is
};

// Parses `args`, the arguments after the program's name. Options and operands
// may come in any order; "--" makes every argument after it an operand; a long
// option is only ever its whole name, never a shortening of it, whatever the
// environment says (POSIXLY_CORRECT too). The first argument that is wrong
// stops the parse; once every argument is taken, the relations of the
// options given are checked in the order they were given, and the first
// broken one is the error. Throws std::invalid_argument for a table that
// gives two options one name or one letter, or names in a relation an
// option it does not have. Not for two threads at once: getopt_long
// keeps its place in globals.
Parsed Parse(const std::vector<Option>& options, const std::vector<std::string>& args);
Parsed Parse(const std::vector<Option>& options, int argc, const char* const* argv);

// The table as help text: paragraphs as they stand, options one to a line
// ("  -j, --jobs=N  run N mazes ..."), their help wrapped to `width` columns.
std::string Help(const std::vector<Option>& options, std::size_t width = 79);

// The line GNU programs print after a bad argument.
std::string TryHelp(const std::string& program);

// Takes for the common kinds of value; a value they refuse leaves the
// target as it was. Any text:
Take Text(std::string& target);
// An option without a value, which sets its flag:
Take Set(bool& target);
// A number, whole or not, from `min` to `max`.
Take Decimal(double& target, double min, double max);

namespace detail {
template <typename Number>
bool ParseWhole(const std::string& text, Number& value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && !text.empty();
}
}  // namespace detail

// Any whole number of the type.
template <typename Number>
Take Whole(Number& target) {
  return [&target](const std::string& value) -> std::optional<std::string> {
    Number number{};
    if (!detail::ParseWhole(value, number)) return "takes a whole number";
    target = number;
    return std::nullopt;
  };
}

// A whole number from `min` to `max`.
template <typename Number>
Take Whole(Number& target, std::type_identity_t<Number> min, std::type_identity_t<Number> max) {
  return [&target, min, max](const std::string& value) -> std::optional<std::string> {
    Number number{};
    if (detail::ParseWhole(value, number) && number >= min && number <= max) {
      target = number;
      return std::nullopt;
    }
    return "takes a whole number from " + std::to_string(min) + " to " + std::to_string(max);
  };
}

// One of a few words, each standing for a value.
template <typename Value>
Take OneOf(Value& target, std::vector<std::pair<std::string, Value>> choices) {
  std::string words;
  for (std::size_t i = 0; i < choices.size(); ++i) {
    if (i != 0) words += i + 1 == choices.size() ? " or " : ", ";
    words += choices[i].first;
  }
  return [&target, choices = std::move(choices),
          words = std::move(words)](const std::string& value) -> std::optional<std::string> {
    for (const auto& [word, meaning] : choices) {
      if (word == value) {
        target = meaning;
        return std::nullopt;
      }
    }
    return "is " + words;
  };
}

}  // namespace cli
