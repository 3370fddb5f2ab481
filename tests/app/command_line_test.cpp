// The program's own answers to its command line, from the built kestrune in
// a process of its own, with DISPLAY naming an X server that is not there:
// --version, --help and a usage error are given before the window system is
// started, so the display does not matter to them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kestrune/version.h"
#include "tests/support/child_process.h"

namespace {

using test_support::CapturedOutcome;

constexpr const char* kHelp =
    "Usage: kestrune [--robot COMMAND] [FILE.maze | --replay TRANSCRIPT]\n"
    "Shows the maze robot, with the maze FILE.maze loaded when one is given.\n"
    "\n"
    "      --robot=COMMAND      run with this robot program (its words split as a\n"
    "                           shell splits them, and never run through one); ''\n"
    "                           for the built-in robot\n"
    "      --replay=TRANSCRIPT  play the run a transcript holds again, on its maze,\n"
    "                           without its robot\n"
    "  -h, --help               show this help\n"
    "      --version            show the version\n";

// A usage error: its one line, then where to look.
std::string UsageError(const std::string& line) {
  return "kestrune: " + line + "\nTry 'kestrune --help' for more information.\n";
}

CapturedOutcome RunOnDisplay(const std::string& display, const std::vector<std::string>& args) {
  std::vector<std::string> command = {
      "/usr/bin/env", "-u", "QT_QPA_PLATFORM", "-u", "WAYLAND_DISPLAY", "DISPLAY=" + display,
      "timeout",      "20", KESTRUNE_PROGRAM};
  command.insert(command.end(), args.begin(), args.end());
  return test_support::RunCaptured(command);
}

TEST(ProgramCommandLine, IsAnsweredWithoutTheDisplay) {
  const std::string display = test_support::DisplayWithoutServer();
  const std::string version = std::string("kestrune ") + kestrune::VERSION + "\n";
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      {{"--version"}, 0, version, ""},
      {{"--help"}, 0, kHelp, ""},
      {{"-h"}, 0, kHelp, ""},
      // Qt's own options are no concern of the program's.
      {{"-style", "fusion", "--version"}, 0, version, ""},
      // A usage error goes to standard error, whatever else is asked after it.
      {{"--size=3"}, 2, "", UsageError("unknown option '--size'")},
      {{"a.maze", "b.maze"}, 2, "", UsageError("more than one file")},
      {{"-x", "--version"}, 2, "", UsageError("unknown option '-x'")},
      {{"--vers"}, 2, "", UsageError("unknown option '--vers'")},
      {{"--robot"}, 2, "", UsageError("--robot needs a value")},
      {{"--robot", "'open"},
       2,
       "",
       UsageError("--robot takes a command with its quotes closed and no backslash at its end, "
                  "not ''open'")},
      // A transcript holds its maze.
      {{"--replay", "run.txt", "a.maze"}, 2, "", UsageError("a maze file and --replay together")},
      {{"--replay"}, 2, "", UsageError("--replay needs a value")},
      // After "--" even "--version" is a file name: one file too many here.
      {{"a.maze", "--", "--version"}, 2, "", UsageError("more than one file")},
  };
  for (const auto& c : cases) {
    const CapturedOutcome outcome = RunOnDisplay(display, c.args);
    EXPECT_EQ(outcome.status, c.status) << c.args[0] << '\n' << outcome.err;
    EXPECT_EQ(outcome.out, c.out) << c.args[0];
    EXPECT_EQ(outcome.err, c.err) << c.args[0];
  }
  // The display truly leads nowhere: the window cannot start on it.
  const CapturedOutcome window = RunOnDisplay(display, {});
  EXPECT_NE(window.status, 0);
  EXPECT_NE(window.status, 124) << "a window opened on " << display;
}

}  // namespace
