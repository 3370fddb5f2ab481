// The Transcript window: opened by its button and its key beside the main
// window, not modal; the lines of a fixture robot with their steps as the
// run goes; Save writes the transcript, which reads back, or says why not.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/kestrune_dlg.h"
#include "core/board.h"
#include "platform/testing/accessibility.h"
#include "platform/testing/answer.h"
#include "platform/testing/dialogs.h"
#include "platform/testing/input.h"
#include "platform/testing/inspect.h"
#include "robot/transcript.h"
#include "tests/support/robot_fixtures.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using platform::seams::FileDialogAnswer;
using platform::seams::MessageBoxAnswer;
using test_support::Fixture;
using test_support::TempDir;

class TranscriptWindowTest : public ::testing::Test {
 protected:
  void Show(const std::string& command = "") {
    if (!command.empty()) dlg_.SetRobotCommand(command);
    ASSERT_TRUE(platform::seams::ShowDialog(dlg_));
  }
  void TearDown() override { platform::seams::DestroyDialog(dlg_); }

  CTranscriptDlg& Transcript() { return dlg_.GetTranscriptDlg(); }
  std::vector<std::string> Lines() {
    return platform::seams::List(Transcript(), IDC_TRANSCRIPT_LINES).lines;
  }
  // A step of a paused run, and its program's answer.
  void Step() {
    platform::seams::ClickControl(dlg_, IDC_STEP);
    ASSERT_TRUE(platform::seams::ProcessEventsUntil([&] { return !dlg_.GetRun().Asked(); }, 10s));
  }

  platform::seams::TimersByHand by_hand_;
  CKestruneDlg dlg_;
};

TEST_F(TranscriptWindowTest, OpensBesideTheWindowByButtonAndKeyAndHidesOnClose) {
  Show();
  platform::seams::ClickControl(dlg_, IDC_TRANSCRIPT);
  ASSERT_TRUE(platform::seams::IsOpen(Transcript()));
  const auto window = platform::seams::Window(Transcript());
  EXPECT_EQ(window.title, "Transcript");
  EXPECT_FALSE(window.modal);
  EXPECT_TRUE(Lines().empty());
  EXPECT_FALSE(platform::seams::Control(Transcript(), IDC_TRANSCRIPT_SAVE).enabled)
      << "no run, nothing to save";
  EXPECT_EQ(platform::seams::Accessible(Transcript(), IDC_TRANSCRIPT_LINES).name,
            "Lines with the robot, each after its step: > to it, < from it, ! its standard error")
      << "named by the text above it";

  // The main window goes on meanwhile: a run starts and moves.
  platform::seams::ClickControl(dlg_, IDC_START);
  platform::seams::DeliverTimer(dlg_, SOLVER_TIMER_ID);
  EXPECT_EQ(dlg_.GetModel().RobotCell, (core::Cell{0, 14}));
  EXPECT_EQ(Lines().size(), 3u) << "the pass, its first sense and the move";

  platform::seams::PressKey(Transcript(), platform::seams::Key::Escape);
  EXPECT_FALSE(platform::seams::IsOpen(Transcript()));
  platform::seams::ProcessEvents(100ms);  // the main window is active again
  platform::seams::PressCharacter(dlg_, 'T');
  EXPECT_TRUE(platform::seams::ProcessEventsUntil(
      [&] { return platform::seams::IsOpen(Transcript()); }, 5s));
  EXPECT_EQ(Lines().size(), 3u) << "the lines kept while it was hidden";
  platform::seams::ClickControl(dlg_, IDC_STOP);
}

TEST_F(TranscriptWindowTest, TheLinesOfAProgramBothWaysAndItsStandardErrorComeWithTheirSteps) {
  Show(Fixture("narrates.sh"));
  platform::seams::ClickControl(dlg_, IDC_START);
  platform::seams::ClickControl(dlg_, IDC_PAUSE);
  platform::seams::ClickControl(dlg_, IDC_TRANSCRIPT);  // during the run: what came so far
  Step();
  Step();
  platform::seams::ClickControl(dlg_, IDC_STOP);
  const std::vector<std::string> expected = {
      "0 > kestrune 1 size 16 16 start 0 15 goal 12 3",
      "0 ! hello",
      "0 < ready narrator",
      "0 > pass 1",
      "0 > sense 0 15 0 0 - -",
      "0 ! at 0 15, going up",
      "0 < map 0 15 9",
      "0 < up",
      "1 > sense 0 14 0 0 0 -",
      "1 ! at 0 14, going up",
      "1 < map 0 14 9",
      "1 < up",
      "2 > end",
      "2 end stopped",
  };
  EXPECT_EQ(Lines(), expected);
  EXPECT_EQ(platform::seams::List(Transcript(), IDC_TRANSCRIPT_LINES).last_shown,
            static_cast<int>(expected.size()) - 1)
      << "the view follows the last line";

  // The next run's lines replace them.
  platform::seams::ClickControl(dlg_, IDC_START);
  ASSERT_FALSE(Lines().empty());
  EXPECT_EQ(Lines().front(), expected.front());
  EXPECT_EQ(Lines().size(), 1u);
  platform::seams::ClickControl(dlg_, IDC_STOP);
}

TEST_F(TranscriptWindowTest, SaveWritesTheTranscriptOfTheRunWhichReadsBack) {
  Show();
  platform::seams::ClickControl(dlg_, IDC_START);
  for (int pass = 0; pass < 2; ++pass) {
    MessageBoxAnswer goal;
    for (int tick = 0; tick < 100 && !goal.Answered(); ++tick)
      platform::seams::DeliverTimer(dlg_, SOLVER_TIMER_ID);
  }
  ASSERT_FALSE(core::Running(dlg_.GetModel()));
  platform::seams::ClickControl(dlg_, IDC_TRANSCRIPT);
  ASSERT_TRUE(platform::seams::Control(Transcript(), IDC_TRANSCRIPT_SAVE).enabled);

  TempDir dir;
  const std::string path = dir / "run.txt";
  {
    FileDialogAnswer save(path);
    platform::seams::ClickControl(Transcript(), IDC_TRANSCRIPT_SAVE);
    ASSERT_TRUE(save.Wait());
    EXPECT_EQ(save.Record().kind, platform::seams::FileDialogKind::Save);
    EXPECT_EQ(save.Record().default_suffix, "txt");
    EXPECT_TRUE(save.Record().confirm_overwrite);
  }
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  EXPECT_EQ(bytes.str(), dlg_.GetTranscript().Text());
  EXPECT_EQ(bytes.str().find('\r'), std::string::npos) << "lines end with a line feed alone";
  std::istringstream in(bytes.str());
  const robot::Transcript read = robot::ReadTranscript(in);
  EXPECT_TRUE(read.head.built_in);
  EXPECT_EQ(read.head.maze_file, "");
  EXPECT_EQ(read.head.maze, dlg_.GetModel().MazeGrid);
  ASSERT_FALSE(read.records.empty());
  EXPECT_EQ(read.records.front(), (robot::Record{0, robot::SentLine{"pass 1"}}));
  EXPECT_EQ(read.records.back(),
            (robot::Record{48, robot::RunEnding{robot::RunEnding::How::Completed, {}}}));

  // A folder that is not there: the box says so, and no file is made.
  const std::string nowhere = dir / "missing/run.txt";
  FileDialogAnswer save(nowhere);
  MessageBoxAnswer error;
  platform::seams::ClickControl(Transcript(), IDC_TRANSCRIPT_SAVE);
  ASSERT_TRUE(error.Wait());
  EXPECT_EQ(error.Record().text.rfind("Save Transcript error! " + nowhere + ": ", 0), 0u)
      << error.Record().text;
  EXPECT_EQ(error.Record().caption, "Error");
}

}  // namespace
