// Tests of the transcript: its exact text, records written and read back
// (escapes included), the size bound on a robot that floods, the standard
// error cut into lines, the built-in robot's recording and damaged files.
#include "robot/transcript.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "core/board.h"
#include "core/built_in_robot.h"
#include "core/run.h"
#include "tests/support/maze_text.h"

namespace robot {
namespace {

using namespace std::chrono_literals;
using testing::StrEq;
using testing::ThrowsMessage;

// A board as the reader gives it back: open, the goal 0, the obstacles.
core::Grid Board(std::initializer_list<core::Cell> obstacles) {
  core::Grid maze = test_support::OpenGrid();
  for (const core::Cell c : obstacles) maze[core::CellIndex(c)] = core::CELL_OBSTACLE;
  return maze;
}

TranscriptHead ProgramHead() {
  TranscriptHead head;
  head.maze_file = "mazes/two.maze";
  head.maze = Board({{0, 0}, {15, 15}});
  head.built_in = false;
  head.robot_name = "Flood fill";
  head.command = "python3 flood_fill.py";
  head.limits = {9000ms, 1500ms};
  return head;
}

std::string Written(const TranscriptHead& head, const std::vector<Record>& records,
                    std::size_t max_bytes = DEFAULT_TRANSCRIPT_BYTES) {
  std::ostringstream out;
  TranscriptWriter writer(out, head, max_bytes);
  for (const Record& record : records) writer.Write(record);
  return out.str();
}

Transcript Read(const std::string& text) {
  std::istringstream in(text);
  return ReadTranscript(in);
}

TEST(TranscriptTest, WritesTheDocumentedText) {
  // ProgramHead's maze: obstacles in the top left and bottom right corners.
  std::string corners = "1" + std::string(15, '0') + "\n";
  for (int y = 1; y < 15; ++y) corners += std::string(16, '0') + "\n";
  corners += std::string(15, '0') + "1\n";
  std::string empty;
  for (int y = 0; y < 16; ++y) empty += std::string(16, '0') + "\n";
  const core::Fault fault{core::FaultKind::TimeLimit,
                          "The robot did not answer within 2 seconds.\nboom", std::nullopt};
  const std::string text =
      Written(ProgramHead(), {{0, SentLine{"kestrune 1 size 16 16 start 0 15 goal 12 3"}},
                              {0, ReceivedLine{"ready Flood fill"}},
                              {0, ErrorLine{"tab\there \\ \xFF"}},
                              {3, MazeLoad{"", Board({})}},
                              {3, RunEnding{RunEnding::How::Fault, fault}}});
  EXPECT_EQ(text,
            "kestrune-transcript 1\n"
            "maze mazes/two.maze\n" +
                corners +
                "robot program Flood fill\n"
                "command python3 flood_fill.py\n"
                "limits ready 9000 move 1500\n"
                "0 > kestrune 1 size 16 16 start 0 15 goal 12 3\n"
                "0 < ready Flood fill\n"
                "0 ! tab\\x09here \\\\ \\xFF\n"
                "3 maze\n" +
                empty +
                "3 end fault time-limit The robot did not answer within 2 seconds.\\x0Aboom\n");
}

TEST(TranscriptTest, RecordsReadBackAsTheyWereWritten) {
  TranscriptHead built_in;
  built_in.maze = Board({{3, 4}});
  built_in.max_ticks = 10000;
  TranscriptHead odd = ProgramHead();
  odd.maze_file = "";
  odd.robot_name = "";
  odd.command = "./my\\robot 'two words'";
  const struct {
    const char* what;
    TranscriptHead head;
    std::vector<Record> records;
  } cases[] = {
      {"the built-in robot's head alone", built_in, {}},
      {"a program with no file, no name and a backslash in its command", odd, {}},
      {"every kind of record",
       ProgramHead(),
       {{0, SentLine{"pass 1"}},
        {0, SentLine{"sense 0 15 0 0 - -"}},
        {0, ReceivedLine{"map 0 0 15"}},
        {0, ReceivedLine{"up"}},
        {1, ErrorLine{"thinking..."}},
        {1, MazeLoad{"other.maze", Board({{5, 5}, {0, 14}})}},
        {1, Omitted{1, 2, 3, 4}},
        {2, RunEnding{RunEnding::How::Stopped, {}}}}},
      {"bytes that need escapes, and text that only looks like one",
       ProgramHead(),
       {{0, ReceivedLine{std::string("nul \0 esc \x1B del \x7F cr \r", 21)}},
        {0,
         ReceivedLine{"\xFF\xFE lone continuation \x80 overlong \xC0\xAF surrogate \xED\xA0\x80"}},
        {0, ReceivedLine{"cut \xE2\x82"}},
        {0, ReceivedLine{"kept: \xC3\x9Cn\xC3\xAF \xE2\x82\xAC \xF0\x9F\x98\x80"}},
        {0, ReceivedLine{"literally \\x41 and \\\\ and a last \\"}},
        {0, ReceivedLine{""}},
        {0, ErrorLine{" leading and trailing spaces "}}}},
      {"each ending", ProgramHead(), {{5, RunEnding{RunEnding::How::Completed, {}}}}},
      {"the tick bound", ProgramHead(), {{5, RunEnding{RunEnding::How::TickLimit, {}}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Transcript read = Read(Written(c.head, c.records));
    EXPECT_EQ(read.head, c.head);
    EXPECT_EQ(read.records, c.records);
  }
  for (const auto& [kind, message] :
       {std::pair{core::FaultKind::Obstacle, "The robot ran into an obstacle at column 4, row 9."},
        std::pair{core::FaultKind::OffBoard, "The robot ran off the board at column 0, row -1."},
        std::pair{core::FaultKind::TimeLimit, "The robot did not answer within 2 seconds."},
        std::pair{core::FaultKind::Protocol, "The robot wrote a line that is not in the protocol."},
        std::pair{core::FaultKind::Ended, "The robot stopped: exit status 3.\nlast words\n"},
        std::pair{core::FaultKind::NotStartable,
                  "The robot cannot be started: ./r: No such file."}}) {
    const std::vector<Record> records{{7, RunEnding{RunEnding::How::Fault, {kind, message, {}}}}};
    EXPECT_EQ(Read(Written(ProgramHead(), records)).records, records) << message;
  }
}

TEST(TranscriptTest, TheBoundKeepsEverySenseAndMoveOfARobotThatFloodsMapLines) {
  const std::size_t bound = 16 * 1024;
  const std::uint64_t steps = 300;
  const int maps_a_step = 100;
  std::ostringstream out;
  TranscriptWriter writer(out, ProgramHead(), bound);
  for (std::uint64_t step = 0; step < steps; ++step) {
    writer.Sent(step, "sense 0 15 0 0 - -\n");
    for (int i = 0; i < maps_a_step; ++i) writer.Received(step, "map 1 2 " + std::to_string(i));
    writer.Errors(step, "a line of standard error\n");
    writer.Received(step, "color 1 2 red");
    writer.Received(step, "up");
  }
  writer.End(steps, {RunEnding::How::Completed, {}});
  const std::string text = out.str();
  EXPECT_EQ(writer.BytesWritten(), text.size());

  // What each step kept of what it was given.
  struct Kept {
    std::uint64_t senses = 0, moves = 0, maps = 0, errors = 0, marks = 0;
  };
  std::vector<Kept> kept(steps);
  std::optional<Omitted> omitted;
  std::size_t trimmable_bytes = 0;
  for (const Record& record : Read(text).records) {
    if (const auto* o = std::get_if<Omitted>(&record.body)) omitted = *o;
    if (record.step >= steps) continue;
    Kept& k = kept[record.step];
    if (const auto* sent = std::get_if<SentLine>(&record.body))
      k.senses += sent->text.starts_with("sense");
    if (std::holds_alternative<ErrorLine>(record.body)) ++k.errors;
    if (const auto* got = std::get_if<ReceivedLine>(&record.body)) {
      k.moves += got->text == "up";
      k.maps += got->text.starts_with("map");
      k.marks += got->text.starts_with("color");
      if (!got->text.starts_with("color") && got->text != "up") trimmable_bytes += got->text.size();
    }
  }
  Kept total;
  std::optional<std::uint64_t> first_short, last_map, last_mark;
  for (std::uint64_t step = 0; step < steps; ++step) {
    const Kept& k = kept[step];
    EXPECT_EQ(k.senses, 1u) << "step " << step;
    EXPECT_EQ(k.moves, 1u) << "step " << step;
    if (!first_short && (k.maps != maps_a_step || k.errors != 1 || k.marks != 1))
      first_short = step;
    if (k.maps != 0) last_map = step;
    if (k.marks != 0) last_mark = step;
    total.maps += k.maps;
    total.errors += k.errors;
    total.marks += k.marks;
  }
  // The map and error lines stop at three quarters of the bound, the marks
  // go on to the bound, and the senses and moves beyond it.
  ASSERT_TRUE(last_map && last_mark && first_short);
  EXPECT_LT(*last_map + 1, *last_mark);
  EXPECT_LT(*last_mark + 1, steps);
  EXPECT_LE(trimmable_bytes, bound / 4 * 3);
  EXPECT_GT(text.size(), bound);
  ASSERT_TRUE(omitted.has_value());
  EXPECT_EQ(*omitted, (Omitted{*first_short, steps * maps_a_step - total.maps, steps - total.errors,
                               steps - total.marks}));
}

TEST(TranscriptTest, KeepsTheLineThatIsTheFaultWhateverTheBound) {
  std::ostringstream out;
  TranscriptWriter writer(out, ProgramHead(), 0);
  writer.Received(0, "map 99 0 5");  // off the board: not a map line, the fault's cause
  writer.Received(0, "Up");
  writer.Received(0, "ready Me");
  writer.Received(0, "map 1 0 5");
  writer.Received(0, "color 1 0 purple");  // no colour: not a mark, a fault's cause
  writer.Received(0, "color 1 0 red");
  const Transcript read = Read(out.str());
  ASSERT_EQ(read.records.size(), 4u);
  EXPECT_EQ(read.records[0].body, RecordBody{ReceivedLine{"map 99 0 5"}});
  EXPECT_EQ(read.records[2].body, RecordBody{ReceivedLine{"ready Me"}});
  EXPECT_EQ(read.records[3].body, RecordBody{ReceivedLine{"color 1 0 purple"}});
}

TEST(TranscriptTest, AFaultsEndHoldsItsHintAfterItsFirstSentenceAsTheWindowShowsIt) {
  std::ostringstream out;
  TranscriptWriter writer(out, ProgramHead());
  writer.End(3, {RunEnding::How::Fault,
                 {core::FaultKind::Protocol, "First.\nlog", std::nullopt, "Second."}});
  EXPECT_TRUE(out.str().ends_with("\n3 end fault protocol First. Second.\\x0Alog\n")) << out.str();
  const Transcript read = Read(out.str());
  EXPECT_EQ(std::get<RunEnding>(read.records.back().body).fault.message, "First. Second.\nlog");
}

TEST(TranscriptTest, CutsStandardErrorIntoLinesHoweverItComes) {
  std::ostringstream out;
  TranscriptWriter writer(out, ProgramHead());
  writer.Errors(0, "one\r\ntw");
  writer.Errors(2, "o\n\nthree");
  writer.Errors(3, std::string(MAX_LINE_BYTES + 10, 'x'));
  writer.Errors(4, "y");
  writer.Finish(5);
  const std::vector<Record> expected{
      {0, ErrorLine{"one"}},
      {0, ErrorLine{"two"}},  // the step its first byte came in
      {2, ErrorLine{""}},
      {2, ErrorLine{"three" + std::string(MAX_LINE_BYTES - 5, 'x')}},
      {3, ErrorLine{std::string(15, 'x') + "y"}},
  };
  EXPECT_EQ(Read(out.str()).records, expected);
}

TEST(TranscriptTest, TheBuiltInRobotIsWrittenAsIfItSpokeTheProtocol) {
  core::Model model;
  core::InitialiseModel(model);
  model.MazeGrid[core::CellIndex({1, 15})] = core::CELL_OBSTACLE;
  TranscriptHead head;
  head.maze = model.MazeGrid;
  std::ostringstream out;
  TranscriptWriter writer(out, head);
  core::BuiltInRobot built_in;
  TranscribedRobot robot(built_in, writer);
  core::Run run(model);
  run.Start(robot);
  ASSERT_EQ(run.Tick(), core::RunEvent::Moved);
  ASSERT_EQ(run.Tick(), core::RunEvent::Moved);
  run.Stop();
  writer.End(robot.Moves(), {RunEnding::How::Stopped, {}});
  const std::vector<Record> expected{
      {0, SentLine{"pass 1"}}, {0, SentLine{"sense 0 15 0 1 - -"}},
      {0, ReceivedLine{"up"}}, {1, SentLine{"sense 0 14 0 0 0 -"}},
      {1, ReceivedLine{"up"}}, {2, RunEnding{RunEnding::How::Stopped, {}}},
  };
  const Transcript read = Read(out.str());
  EXPECT_TRUE(read.head.built_in);
  EXPECT_EQ(read.head.maze, model.MazeGrid);
  EXPECT_EQ(read.records, expected);
}

TEST(TranscriptTest, ADamagedFileSaysWhichLineAndWhatIsWrong) {
  std::ostringstream head;
  TranscriptWriter(head, ProgramHead());
  const std::string good = head.str();  // 21 lines
  const auto replaced = [&](std::size_t line, const std::string& with) {
    std::istringstream in(good);
    std::string text, each;
    for (std::size_t n = 1; std::getline(in, each); ++n) text += (n == line ? with : each) + "\n";
    return text;
  };
  const struct {
    const char* what;
    std::string text;
    std::string message;
  } cases[] = {
      {"empty", "", "line 1: the file ends where the version line should be."},
      {"another file", "0,0,0\n",
       "line 1: not a transcript: it does not begin with \"kestrune-transcript\"."},
      {"a later version", replaced(1, "kestrune-transcript 2"),
       "line 1: version \"2\" is not one this Kestrune reads (1)."},
      {"no maze line", replaced(2, "robot built-in"), "line 2: the maze line should come here."},
      {"a short row", replaced(5, "000"), "line 5: row 2 of the maze is not 16 cells of 0 and 1."},
      {"a row of other digits", replaced(3, "0000000200000000"),
       "line 3: row 0 of the maze is not 16 cells of 0 and 1."},
      {"cut in the maze", good.substr(0, good.find("0000000000000000\n") + 17),
       "line 5: the file ends where a row of the maze should be."},
      {"an unknown robot", replaced(19, "robot mine"),
       "line 19: the robot line should be \"robot built-in\" or \"robot program NAME\"."},
      {"no command", replaced(20, "limits ready 1 move 1"),
       "line 20: the command line should come here."},
      {"limits out of order", replaced(21, "limits move 1 ready 1"),
       "line 21: the limits line should be \"limits ready MS move MS\"."},
      {"a limit with a sign", replaced(21, "limits ready +1 move 1"),
       "line 21: the ready limit is not a number: \"+1\"."},
      {"a bad tick bound", good + "ticks 1e3\n",
       "line 22: the tick bound is not a number: \"1e3\"."},
      {"cut inside a line", good + "0 > pass 1\n0 < u",
       "line 23: the file ends inside a line: it was cut short."},
      {"a step that is no number", good + "x > pass 1\n",
       "line 22: the step is not a number: \"x\"."},
      {"a step with a leading zero", good + "01 > pass 1\n",
       "line 22: the step is not a number: \"01\"."},
      {"no kind", good + "12\n", "line 22: a record should be \"STEP WHAT ...\"."},
      {"steps going back", good + "5 > pass 1\n4 < up\n", "line 23: step 4 comes after step 5."},
      {"an unknown record", good + "0 ? what\n",
       "line 22: a record of a kind this Kestrune does not know: \"? what\"."},
      {"a stray backslash", good + "0 < up\\q\n",
       "line 22: a backslash that starts no escape (\\\\ or \\xHH)."},
      {"an escape cut short", good + "0 < up\\x4\n",
       "line 22: a backslash that starts no escape (\\\\ or \\xHH)."},
      {"a raw control byte", good + "0 < up\tdown\n",
       "line 22: a control byte that should have been escaped."},
      {"a maze record cut short", good + "0 maze\n0000000000000000\n",
       "line 24: the file ends where a row of the maze should be."},
      {"a bad omitted record", good + "0 omitted from 1 map 2\n",
       "line 22: the omitted record should be \"omitted from STEP map N error N mark N\"."},
      {"an unknown ending", good + "0 end won\n",
       "line 22: the end should be \"completed\", \"stopped\", \"ticks\" or \"fault KIND "
       "MESSAGE\"."},
      {"an unknown fault kind", good + "0 end fault bad The robot erred.\n",
       "line 22: the end should be \"completed\", \"stopped\", \"ticks\" or \"fault KIND "
       "MESSAGE\"."},
      {"a line no writer makes", good + "0 ! " + std::string(70000, 'e') + "\n",
       "line 22: the line is longer than 65536 bytes."},
      {"a record after the end", good + "0 end stopped\n0 < up\n",
       "line 23: a record after the end record."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THAT([&] { Read(c.text); }, ThrowsMessage<TranscriptError>(StrEq(c.message)));
  }
  // Carriage returns before the line feeds, as an editor may leave them, are no damage.
  std::string crlf;
  for (const char c : good + "0 > pass 1\n")
    crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(Read(crlf).records, (std::vector<Record>{{0, SentLine{"pass 1"}}}));
}

}  // namespace
}  // namespace robot
