// The words the Replay window says of a step: where it stands, how the run
// ended there and what the transcript left out, and a step beyond the last.
#include "app/replay_controller.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// A program's run of two moves up from the start, then `tail`.
app::ReplayController Opened(const std::string& tail) {
  std::string text = "kestrune-transcript 1\nmaze\n";
  for (int row = 0; row < 16; ++row) text += "0000000000000000\n";
  text += "robot program up\ncommand ./up\nlimits ready 5000 move 1000\n";
  text += "0 > pass 1\n0 > sense 0 15 0 0 - -\n0 < up\n1 > sense 0 14 0 0 0 -\n1 < up\n";
  std::istringstream in(text + tail);
  return app::ReplayController(robot::ReadTranscript(in));
}

TEST(ReplayController, SaysHowTheRunEndedAtItsLastStepOnly) {
  const struct {
    const char* tail;
    const char* last;  // what the last step adds to "Step 2 of 2."
  } cases[] = {
      {"2 end completed\n", ""},
      {"2 end stopped\n", "\nThe run was stopped."},
      {"2 end ticks\n", "\nThe run's ticks ran out."},
      {"2 end fault protocol \"jump\" is not in the protocol.\n",
       "\nThe robot failed: \"jump\" is not in the protocol."},
      {"", ""},  // still going when it was written
  };
  for (const auto& c : cases) {
    app::ReplayController replay = Opened(c.tail);
    ASSERT_EQ(replay.Steps(), 2u) << c.tail;
    EXPECT_EQ(replay.Status(), "Step 0 of 2.") << c.tail;
    replay.MoveTo(1);
    EXPECT_EQ(replay.Status(), "Step 1 of 2.") << c.tail;
    replay.MoveTo(2);
    EXPECT_EQ(replay.Status(), std::string("Step 2 of 2.") + c.last) << c.tail;
  }
}

TEST(ReplayController, SaysFromWhichStepOnTheMapMayShowLess) {
  app::ReplayController replay = Opened("1 omitted from 1 map 3 error 0 mark 0\n2 end stopped\n");
  EXPECT_EQ(replay.Status(), "Step 0 of 2.");
  replay.MoveTo(1);
  EXPECT_EQ(replay.Status(),
            "Step 1 of 2.\nFrom step 1 on the transcript left out lines of the robot's map: it "
            "may show less.");
}

TEST(ReplayController, AStepBeyondTheLastIsTheLast) {
  app::ReplayController replay = Opened("2 end stopped\n");
  const robot::ReplayState& state = replay.MoveTo(99);
  EXPECT_EQ(replay.Step(), 2u);
  EXPECT_EQ(state.model.RobotCell, (core::Cell{0, 13}));
  EXPECT_EQ(&replay.State(), &state);
}

}  // namespace
