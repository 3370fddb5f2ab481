// The program entry before the window system starts: Qt's options are taken
// out of the command line as Qt takes them, nothing touches a display until
// InitInstance starts it, and an error at start-up ends the process with
// status 1. Each case runs the entry probe in a process of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace {

using test_support::CapturedOutcome;

// The probe with no window system in its environment, or with DISPLAY naming
// one that is not there.
CapturedOutcome RunProbe(const std::vector<std::string>& args, const std::string& display = "") {
  std::vector<std::string> command = {"/usr/bin/env",    "-u", "DISPLAY",        "-u",
                                      "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM"};
  if (!display.empty()) command.push_back("DISPLAY=" + display);
  command.emplace_back(KESTRUNE_ENTRY_PROBE);
  command.insert(command.end(), args.begin(), args.end());
  return test_support::RunCaptured(command);
}

TEST(Entry, QtsOptionsAreTakenAsQtTakesThem) {
  const struct {
    std::vector<std::string> args;
    std::string left;  // the arguments the program is given, one a line
  } cases[] = {
      {{"-platform", "offscreen", "--help"}, "--help\n"},
      {{"--platform", "offscreen", "--help"}, "--help\n"},
      // Qt has no "=" form of -platform.
      {{"-platform=offscreen", "--help"}, "-platform=offscreen\n--help\n"},
      // A last -platform is taken alone; a last -style is left.
      {{"--help", "-platform"}, "--help\n"},
      {{"a.maze", "-style"}, "a.maze\n-style\n"},
      {{"-style", "fusion", "-reverse", "--stylesheet=a.css", "-widgetcount", "a.maze"},
       "a.maze\n"},
      // X11's options, taken whatever the platform.
      {{"-display", ":0", "--name", "n", "-nograb", "-geometry", "9x9", "a.maze"}, "a.maze\n"},
      // The passes run in Qt's order: the widgets' -stylesheet takes "-style"
      // before the GUI's pass sees it, and the platform's pass runs first.
      {{"-stylesheet", "-style", "x", "a.maze"}, "x\na.maze\n"},
      {{"-qmljsdebugger", "-platform", "xcb", "a.maze"}, ""},
      // Qt knows no "--", and leaves what is not its own.
      {{"--", "-reverse", "-sync", "-", "a.maze"}, "--\n-sync\n-\na.maze\n"},
  };
  for (const auto& c : cases) {
    const CapturedOutcome outcome = RunProbe(c.args);
    EXPECT_EQ(outcome.status, 0) << c.args[0] << ' ' << c.args[1] << '\n' << outcome.err;
    EXPECT_EQ(outcome.out, c.left) << c.args[0] << ' ' << c.args[1];
  }
}

TEST(Entry, ADisplayThatLeadsNowhereIsNotTouchedBeforeTheWindowSystemStarts) {
  const CapturedOutcome outcome =
      RunProbe({"-platform", "xcb", "--help"}, test_support::DisplayWithoutServer());
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out, "--help\n");
}

TEST(Entry, AnErrorWithoutADisplayEndsWithStatus1) {
  const CapturedOutcome outcome = RunProbe({"throw"});
  EXPECT_EQ(outcome.status, 1) << "not a crash";
  EXPECT_EQ(outcome.err, "The probe could not start.\n");
}

}  // namespace
