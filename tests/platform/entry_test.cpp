// The program entry without a window system: the options that name one are
// taken as Qt takes them, and an error at start-up ends the process with
// status 1. Each case runs the entry probe in a process of its own, with no
// display in its environment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

struct Outcome {
  int status = -1;  // -1 when a signal ended the process
  std::string out;
  std::string err;
};

Outcome RunWithoutDisplay(const std::vector<std::string>& args) {
  test_support::TempDir temp;
  std::vector<std::string> command = {
      "/usr/bin/env",    "-u", "DISPLAY",         "-u",
      "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM", KESTRUNE_ENTRY_PROBE};
  command.insert(command.end(), args.begin(), args.end());
  test_support::ChildOptions options;
  options.out = temp / "out";
  options.err = temp / "err";
  Outcome outcome;
  outcome.status = test_support::RunChild(command, options).status;
  outcome.out = test_support::ReadBytes(temp / "out");
  outcome.err = test_support::ReadBytes(temp / "err");
  return outcome;
}

TEST(Entry, APlatformOnTheCommandLineIsTakenAsQtTakesIt) {
  const struct {
    std::vector<std::string> args;
    std::string left;  // the arguments the program is given, one a line
  } cases[] = {
      {{"-platform", "offscreen", "--help"}, "--help\n"},
      {{"--platform", "offscreen", "--help"}, "--help\n"},
      // Qt has no "=" form, and takes the option only with a name after it:
      // both stay the program's to refuse.
      {{"-platform=offscreen", "--help"}, "-platform=offscreen\n--help\n"},
      {{"--help", "-platform"}, "--help\n-platform\n"},
      {{"--help", "--platform"}, "--help\n--platform\n"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = RunWithoutDisplay(c.args);
    EXPECT_EQ(outcome.status, 0) << c.args[0] << ' ' << c.args[1] << '\n' << outcome.err;
    EXPECT_EQ(outcome.out, c.left) << c.args[0] << ' ' << c.args[1];
  }
}

TEST(Entry, AnErrorWithoutADisplayEndsWithStatus1) {
  const Outcome outcome = RunWithoutDisplay({"throw"});
  EXPECT_EQ(outcome.status, 1) << "not a crash";
  EXPECT_EQ(outcome.err, "The probe could not start.\n");
}

}  // namespace
