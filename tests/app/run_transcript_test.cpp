// The window's transcript: its records in the transcript format as they are
// told, the last of them kept as lines for the view, never a step back, and
// a new run's transcript in place of the last.
#include "app/run_transcript.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/board.h"

namespace {

// A maze as the window holds one, fresh but for an obstacle.
core::Grid Maze() {
  core::Model model;
  core::InitialiseModel(model);
  model.MazeGrid[core::CellIndex({3, 4})] = core::CELL_OBSTACLE;
  return model.MazeGrid;
}

robot::TranscriptHead ProgramHead() {
  robot::TranscriptHead head;
  head.maze = Maze();
  head.built_in = false;
  head.robot_name = "narrator";
  head.command = "sh narrates.sh";
  return head;
}

// What a viewer heard.
struct HeardViewer final : app::RunTranscript::Viewer {
  void OnTranscriptBegun() override { heard.push_back("(begun)"); }
  void OnTranscriptLine(const std::string& line) override { heard.push_back(line); }
  std::vector<std::string> heard;
};

TEST(RunTranscriptTest, WhatIsToldIsTheTranscriptAndItsRecordsAreTheLines) {
  app::RunTranscript transcript;
  HeardViewer viewer;
  transcript.SetViewer(&viewer);
  EXPECT_FALSE(transcript.Begun());
  transcript.Sent(0, "before any run");  // nothing to write it in

  transcript.Begin(ProgramHead());
  transcript.Sent(0, "kestrune 1 size 16 16 start 0 15 goal 12 3");
  transcript.Errors(0, "half a li");
  transcript.Received(0, "ready narrator");
  transcript.Errors(0, "ne\nthen a line\n");
  transcript.Received(0, "up");
  core::Grid loaded = Maze();
  loaded[core::CellIndex({3, 4})] = core::CELL_OPEN;
  transcript.MazeLoaded(0, "", loaded);  // told after step 1 began: it stays there
  transcript.Sent(1, "end");
  transcript.End(0, {robot::RunEnding::How::Stopped, {}});
  EXPECT_TRUE(transcript.Ended());
  transcript.End(5, {robot::RunEnding::How::Completed, {}});  // one end only

  std::vector<std::string> lines = {
      "0 > kestrune 1 size 16 16 start 0 15 goal 12 3",
      "0 < ready narrator",
      "0 ! half a line",
      "0 ! then a line",
      "0 < up",
      "0 maze",
  };
  lines.insert(lines.end(), 16, "0000000000000000");  // the obstacle gone
  lines.push_back("1 > end");
  lines.push_back("1 end stopped");
  EXPECT_EQ(std::vector<std::string>(transcript.Lines().begin(), transcript.Lines().end()), lines);
  std::vector<std::string> heard = {"(begun)"};
  heard.insert(heard.end(), lines.begin(), lines.end());
  EXPECT_EQ(viewer.heard, heard);

  std::istringstream in(transcript.Text());
  const robot::Transcript read = robot::ReadTranscript(in);
  EXPECT_EQ(read.head, ProgramHead());
  ASSERT_EQ(read.records.size(), 8u);
  EXPECT_EQ(read.records[5], (robot::Record{0, robot::MazeLoad{"", loaded}}));
  EXPECT_EQ(read.records.back(),
            (robot::Record{1, robot::RunEnding{robot::RunEnding::How::Stopped, {}}}));
}

TEST(RunTranscriptTest, TheViewKeepsTheLastLinesAndANewRunStartsAfresh) {
  app::RunTranscript transcript;
  robot::TranscriptHead head;
  transcript.Begin(head);
  const std::size_t told = app::RunTranscript::MAX_LINES + 10;
  for (std::size_t i = 0; i < told; ++i) transcript.Received(i, "up");
  ASSERT_EQ(transcript.Lines().size(), app::RunTranscript::MAX_LINES);
  EXPECT_EQ(transcript.Lines().front(), "10 < up");
  EXPECT_EQ(transcript.Lines().back(), std::to_string(told - 1) + " < up");
  std::istringstream in(transcript.Text());
  EXPECT_EQ(robot::ReadTranscript(in).records.size(), told) << "the transcript keeps them all";

  transcript.Begin(head);
  EXPECT_TRUE(transcript.Lines().empty());
  EXPECT_FALSE(transcript.Ended());
  transcript.Received(0, "left");
  EXPECT_EQ(transcript.Lines().back(), "0 < left") << "steps count from 0 again";
}

}  // namespace
