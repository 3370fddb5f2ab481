// The option table: the GNU forms of each kind of option, operands and "--",
// every kind of bad argument with its message, the checks of the values, and
// the help made from the table.
#include "cli/options.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

enum class Kind { Corridors, Scatter };

// A small program's options, with what they were given.
struct Program {
  unsigned jobs = 1;
  std::uint64_t ticks = 0;
  std::string out = "unset";
  Kind kind = Kind::Corridors;
  bool force = false;
  bool help = false;

  std::vector<cli::Option> options() {
    return {
        {.help = "Usage: program [OPTION]... FILE...\n"},
        {.name = "jobs",
         .letter = 'j',
         .value = "N",
         .help = "run N at a time",
         .take = cli::Whole(jobs, 1u, 1024u)},
        {.name = "max-ticks", .value = "N", .help = "stop after N", .take = cli::Whole(ticks)},
        {.name = "out",
         .letter = 'o',
         .value = "DIR",
         .help = "write to DIR",
         .take = cli::Text(out)},
        {.name = "kind",
         .value = "KIND",
         .help = "corridors or scatter",
         .take = cli::OneOf(kind, {{"corridors", Kind::Corridors}, {"scatter", Kind::Scatter}})},
        {.name = "force", .letter = 'f', .help = "replace", .take = cli::Set(force)},
        {.name = "help", .letter = 'h', .help = "show help", .take = cli::Set(help), .ends = true},
    };
  }
};

TEST(OptionsTest, TakesEveryGnuFormAndKeepsOperandsInOrder) {
  // Each row: the arguments, then what the program must hold after them.
  const struct {
    std::vector<std::string> args;
    unsigned jobs;
    std::string out;
    bool force;
    std::vector<std::string> operands;
  } cases[] = {
      {{"--jobs=4"}, 4, "unset", false, {}},
      {{"--jobs", "4"}, 4, "unset", false, {}},
      {{"-j", "4"}, 4, "unset", false, {}},
      {{"-j4"}, 4, "unset", false, {}},
      {{"-fj4"}, 4, "unset", true, {}},  // letters run together
      {{"a", "--jobs", "2", "b", "-f", "c"}, 2, "unset", true, {"a", "b", "c"}},
      {{"--jobs", "2", "--jobs=3"}, 3, "unset", false, {}},  // the last one counts
      {{"--", "-a.maze", "--jobs=9", "--"}, 1, "unset", false, {"-a.maze", "--jobs=9", "--"}},
      {{"-", "x"}, 1, "unset", false, {"-", "x"}},  // "-" alone is an operand
      {{"--out="}, 1, "", false, {}},               // an empty value
      {{"--out", "-f"}, 1, "-f", false, {}},        // a value that looks like an option
      {{"-o", "--"}, 1, "--", false, {}},
      {{"--out=a=b"}, 1, "a=b", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    Program program;
    const cli::Parsed parsed = cli::Parse(program.options(), c.args);
    EXPECT_EQ(parsed.error, "");
    EXPECT_EQ(program.jobs, c.jobs);
    EXPECT_EQ(program.out, c.out);
    EXPECT_EQ(program.force, c.force);
    EXPECT_EQ(parsed.operands, c.operands);
  }
}

TEST(OptionsTest, SaysWhichOptionsWereGivenAndStopsAtOneThatEnds) {
  Program program;
  cli::Parsed parsed = cli::Parse(program.options(), {"-f", "a", "--jobs=2", "-f"});
  EXPECT_EQ(parsed.given, (std::vector<std::string>{"force", "jobs", "force"}));

  // --help ends the parse: what follows it, wrong or not, is not looked at.
  parsed = cli::Parse(program.options(), {"--jobs=2", "a", "--help", "--frobnicate", "--jobs=0"});
  EXPECT_EQ(parsed.error, "");
  EXPECT_TRUE(program.help);
  EXPECT_EQ(program.jobs, 2u);
  EXPECT_EQ(parsed.given, (std::vector<std::string>{"jobs", "help"}));
  // But what comes before it is.
  parsed = cli::Parse(program.options(), {"--jobs=0", "--help"});
  EXPECT_EQ(parsed.error, "--jobs takes a whole number from 1 to 1024, not '0'");
}

TEST(OptionsTest, EachBadArgumentHasItsOneLine) {
  // Each row: the arguments and the message; the first wrong one is named.
  const struct {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"--frobnicate=3"}, "unknown option '--frobnicate'"},
      {{"--job=4"}, "unknown option '--job'"},  // the start of a name is not the name
      {{"--jo", "4"}, "unknown option '--jo'"},
      {{"--f"}, "unknown option '--f'"},
      {{"--max"}, "unknown option '--max'"},    // and not "needs a value"
      {{"--fo=yes"}, "unknown option '--fo'"},  // nor "takes no value"
      {{"--JOBS=4"}, "unknown option '--JOBS'"},
      {{"-x"}, "unknown option '-x'"},
      {{"-fx"}, "unknown option '-x'"},
      {{"-:"}, "unknown option '-:'"},
      {{"--jobs"}, "--jobs needs a value"},
      {{"a", "-j"}, "--jobs needs a value"},
      {{"--force=yes"}, "--force takes no value"},
      {{"--help=me"}, "--help takes no value"},
      {{"--jobs=two"}, "--jobs takes a whole number from 1 to 1024, not 'two'"},
      {{"-j", "0"}, "--jobs takes a whole number from 1 to 1024, not '0'"},
      {{"-jf"}, "--jobs takes a whole number from 1 to 1024, not 'f'"},  // "f" is -j's value
      {{"--max-ticks", "-1"}, "--max-ticks takes a whole number, not '-1'"},
      {{"--kind", "spiral"}, "--kind is corridors or scatter, not 'spiral'"},
      {{"--kind="}, "--kind is corridors or scatter, not ''"},
      {{"--jobs=2", "--frobnicate", "--jobs=0"}, "unknown option '--frobnicate'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    Program program;
    EXPECT_EQ(cli::Parse(program.options(), c.args).error, c.error);
  }
}

TEST(OptionsTest, PosixlyCorrectChangesNothing) {
  // Under POSIXLY_CORRECT, getopt_long on its own stops at the first operand
  // and takes what follows for operands, typos included.
  ASSERT_EQ(::setenv("POSIXLY_CORRECT", "1", 1), 0);
  Program program;
  const cli::Parsed parsed = cli::Parse(program.options(), {"a", "--jobs", "4", "b"});
  const cli::Parsed typo = cli::Parse(program.options(), {"a", "--jobz=4"});
  const cli::Parsed shortened = cli::Parse(program.options(), {"--jo=4"});
  ::unsetenv("POSIXLY_CORRECT");
  EXPECT_EQ(parsed.error, "");
  EXPECT_EQ(program.jobs, 4u);
  EXPECT_EQ(parsed.operands, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(typo.error, "unknown option '--jobz'");
  EXPECT_EQ(shortened.error, "unknown option '--jo'");
}

TEST(OptionsTest, ValuesAreCheckedWhole) {
  // Each row: a take, the value, whether it is accepted.
  unsigned small = 0;
  std::uint32_t seed = 0;
  double density = -1;
  const struct {
    cli::Take take;
    const char* value;
    bool accepted;
  } cases[] = {
      {cli::Whole(small, 1u, 10u), "10", true},
      {cli::Whole(small, 1u, 10u), "11", false},
      {cli::Whole(small, 1u, 10u), "0", false},
      {cli::Whole(small, 1u, 10u), "", false},
      {cli::Whole(small, 1u, 10u), " 4", false},  // no blanks
      {cli::Whole(small, 1u, 10u), "+4", false},  // no sign
      {cli::Whole(small, 1u, 10u), "4x", false},  // nothing after the number
      {cli::Whole(small, 1u, 10u), "1e1", false},
      {cli::Whole(seed, 0u, UINT32_MAX), "4294967295", true},
      {cli::Whole(seed, 0u, UINT32_MAX), "4294967296", false},
      {cli::Whole(seed, 0u, UINT32_MAX), "-1", false},
      {cli::Decimal(density, 0.0, 0.6), "0.6", true},
      {cli::Decimal(density, 0.0, 0.6), "0", true},
      {cli::Decimal(density, 0.0, 0.6), "3e-1", true},
      {cli::Decimal(density, 0.0, 0.6), "0.61", false},
      {cli::Decimal(density, 0.0, 0.6), "-0.1", false},
      {cli::Decimal(density, 0.0, 0.6), "nan", false},
      {cli::Decimal(density, 0.0, 0.6), "inf", false},
      {cli::Decimal(density, 0.0, 0.6), "0.3x", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(!c.take(c.value).has_value(), c.accepted) << c.value;
  }
  // A refused value leaves the target as it was.
  small = 5;
  EXPECT_EQ(cli::Whole(small, 1u, 10u)("11"), "takes a whole number from 1 to 10");
  EXPECT_EQ(small, 5u);
  EXPECT_EQ(cli::Decimal(density, 0.0, 0.6)("1"), "takes a number from 0 to 0.6");
  EXPECT_EQ(cli::Decimal(density, 0.0, 0.6)("0.25"), std::nullopt);
  EXPECT_EQ(density, 0.25);
}

TEST(OptionsTest, ATableWithTwoOptionsOfOneNameIsRefused) {
  bool flag = false;
  const std::vector<cli::Option> names{{.name = "a", .take = cli::Set(flag)},
                                       {.name = "a", .take = cli::Set(flag)}};
  const std::vector<cli::Option> letters{{.name = "a", .letter = 'x', .take = cli::Set(flag)},
                                         {.name = "b", .letter = 'x', .take = cli::Set(flag)}};
  EXPECT_THROW(cli::Parse(names, {}), std::invalid_argument);
  EXPECT_THROW(cli::Parse(letters, {}), std::invalid_argument);
}

TEST(OptionsTest, RelationsInTheTableAreCheckedInTheOrderGiven) {
  bool a = false, b = false, c = false, d = false;
  const std::vector<cli::Option> options{
      {.name = "a", .take = cli::Set(a), .needs = {{"b"}, {"c", "d"}}},
      {.name = "b", .take = cli::Set(b), .excludes = {"d"}},
      {.name = "c", .take = cli::Set(c)},
      {.name = "d", .take = cli::Set(d), .needs = {{"c"}}},
  };
  // Each row: the arguments, then the error, empty when none.
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"--a", "--b", "--c"}, ""},
      {{"--a", "--b"}, "--a needs --c or --d"},
      {{"--a", "--b", "--d"}, "--b and --d do not go together"},  // --a has what it needs
      {{"--c", "--a"}, "--a needs --b"},                          // the first of its needs first
      {{"--a", "--c"}, "--a needs --b"},
      {{"--b", "--c", "--d"}, "--b and --d do not go together"},
      {{"--d", "--b", "--c"}, "--b and --d do not go together"},  // whichever comes first
      {{"--d"}, "--d needs --c"},
      {{}, ""},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(::testing::PrintToString(row.args));
    EXPECT_EQ(cli::Parse(options, row.args).error, row.error);
  }
  // A relation to an option the table does not have is the table's fault.
  const std::vector<cli::Option> wrong{{.name = "a", .take = cli::Set(a), .needs = {{"z"}}}};
  EXPECT_THROW(cli::Parse(wrong, std::vector<std::string>{}), std::invalid_argument);
}

TEST(OptionsTest, HelpIsMadeFromTheTable) {
  Program program;
  std::vector<cli::Option> options = program.options();
  options[1].help = "run N mazes at a time, 1 to 1024 (default: the number of processors)";
  options.push_back({.help = "More:"});
  options.push_back({.name = "a-rather-long-option-name", .value = "VALUE", .help = "see above"});
  EXPECT_EQ(cli::Help(options, 60),
            "Usage: program [OPTION]... FILE...\n"
            "\n"
            "  -j, --jobs=N       run N mazes at a time, 1 to 1024\n"
            "                     (default: the number of processors)\n"
            "      --max-ticks=N  stop after N\n"
            "  -o, --out=DIR      write to DIR\n"
            "      --kind=KIND    corridors or scatter\n"
            "  -f, --force        replace\n"
            "  -h, --help         show help\n"
            "\n"
            "More:\n"
            "\n"
            "      --a-rather-long-option-name=VALUE\n"
            "                     see above\n");
  EXPECT_EQ(cli::TryHelp("program"), "Try 'program --help' for more information.");
}

}  // namespace
