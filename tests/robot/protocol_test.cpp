// Tests of the robot protocol on tables of lines: what Kestrune writes, what
// the robot may answer and what is refused, the splitting of its output, the
// session's order and limits, the fault texts and the splitting of commands.
#include "robot/protocol.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace robot {
namespace {

using namespace std::chrono_literals;

core::Surroundings Sensed(const core::Grid& maze, core::Cell at) {
  core::Model model;
  model.MazeGrid = maze;
  model.RobotCell = at;
  return core::Sense(model);
}

TEST(ProtocolTest, WritesTheLinesOfARun) {
  // Obstacles above and right of the start; the board's edges left of and below it.
  core::Grid maze;
  maze.fill(core::CELL_OPEN);
  for (const core::Cell c : {core::Cell{0, 14}, core::Cell{1, 15}}) {
    maze[core::CellIndex(c)] = core::CELL_OBSTACLE;
  }
  const struct {
    std::string written;
    std::string expected;
  } cases[] = {
      {HelloLine(), "kestrune 1 size 16 16 start 0 15 goal 12 3\n"},
      {PassLine(1), "pass 1\n"},
      {PassLine(2), "pass 2\n"},
      {SenseLine(core::START_CELL, Sensed(maze, core::START_CELL)), "sense 0 15 1 1 - -\n"},
      {SenseLine({1, 14}, Sensed(maze, {1, 14})), "sense 1 14 0 0 1 1\n"},
      {SenseLine({15, 0}, Sensed(maze, {15, 0})), "sense 15 0 - - 0 0\n"},
      {EndLine(), "end\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.written, c.expected);
  EXPECT_EQ(PROTOCOL_VERSION, 1);
}

TEST(ProtocolTest, ParsesEveryAnswerTheRobotMayGive) {
  const struct {
    std::string line;
    Answer answer;
  } cases[] = {
      {"ready", Ready{}},
      {"ready Flood Fill 2", Ready{"Flood Fill 2"}},      // the rest of the line is the name
      {"ready  spaced  name ", Ready{" spaced  name "}},  // as it stands
      {"ready Ünïcode", Ready{"Ünïcode"}},
      {"up", Moved{core::Direction::Up}},
      {"right", Moved{core::Direction::Right}},
      {"down", Moved{core::Direction::Down}},
      {"left", Moved{core::Direction::Left}},
      {"stay", Moved{core::Direction::Stay}},
      {"map 0 0 0", MapValue{{0, 0}, 0}},
      {"map 15 15 253", MapValue{{15, 15}, 253}},
      {"map 12 3 -", MapValue{{12, 3}, core::CELL_OPEN}},  // forgets the cell
  };
  for (const auto& c : cases) {
    const std::optional<Answer> answer = ParseAnswer(c.line);
    ASSERT_TRUE(answer) << c.line;
    EXPECT_EQ(*answer, c.answer) << c.line;
  }
}

TEST(ProtocolTest, RefusesEveryOtherLine) {
  for (const std::string& line : std::vector<std::string>{
           "",
           "Up",   // words are lower case
           "up ",  // no space after the last word
           " up",
           "ready ",       // a name, when there is a space, is not empty
           "ready\tname",  // control bytes in the name
           std::string("ready a\0b", 9),
           "readyname",
           "map 1 2",  // too few words
           "map 1 2 3 4",
           "map  1 2 3",  // one space between words
           "map 16 0 1",  // columns and rows 0 to 15
           "map 0 16 1",
           "map -1 0 1",
           "map 0 0 254",  // values 0 to 253
           "map 0 0 1000",
           "map 0 0 07",  // numbers in their usual form
           "map +1 0 1",
           "map 0 0 x",
           "map 0 0 --",
           "move up",
           "sense 0 15 0 0 - -",  // Kestrune's lines are not answers
       }) {
    EXPECT_FALSE(ParseAnswer(line)) << Quote(line);
  }
}

TEST(ProtocolTest, SplitsOutputIntoLinesWhateverTheChunks) {
  const std::string output = "ready x\r\nmap 1 2 3\n\nup\r\r\nstay\nunfinished";
  const std::vector<Line> expected = {
      {"ready x"}, {"map 1 2 3"}, {""}, {"up\r"}, {"stay"}};  // one carriage return dropped
  for (const std::size_t chunk : {output.size(), std::size_t{1}, std::size_t{3}}) {
    LineSplitter splitter;
    std::vector<Line> lines;
    for (std::size_t i = 0; i < output.size(); i += chunk) {
      splitter.Feed(std::string_view(output).substr(i, chunk));
      while (auto line = splitter.Next()) lines.push_back(*line);
    }
    EXPECT_EQ(lines, expected) << "chunks of " << chunk;
  }
}

TEST(ProtocolTest, CutsALineLongerThanTheLimitAndGoesOnAfterIt) {
  const std::string longest(MAX_LINE_BYTES, 'a');
  const struct {
    std::string comment;
    std::string output;
    std::vector<Line> lines;
  } cases[] = {
      {"the longest line", longest + "\n", {{longest}}},
      {"the longest line with CR LF", longest + "\r\n", {{longest}}},
      {"one byte more", longest + "b\nup\n", {{longest, true}, {"up"}}},
      {"a carriage return inside", longest + "\rb\n", {{longest, true}}},
      {"a megabyte", std::string(1 << 20, 'a') + "\nstay\n", {{longest, true}, {"stay"}}},
      // Told before a line feed that may never come.
      {"a line without end", longest + "bb", {{longest, true}}},
  };
  for (const auto& c : cases) {
    LineSplitter splitter;
    for (std::size_t i = 0; i < c.output.size(); i += 1000) {
      splitter.Feed(std::string_view(c.output).substr(i, 1000));
    }
    std::vector<Line> lines;
    while (auto line = splitter.Next()) lines.push_back(*line);
    EXPECT_EQ(lines, c.lines) << c.comment;
  }
}

Event Take(Session& session, std::string line) { return session.Take(Line{std::move(line)}); }

TEST(ProtocolTest, SessionTurnsAWholeConversationIntoEvents) {
  Session session({5s, 300ms});
  EXPECT_EQ(session.Expected(), Expect::Nothing);
  EXPECT_EQ(session.TimeLimit(), std::nullopt);
  EXPECT_EQ(session.Hello(), HelloLine());
  EXPECT_EQ(session.Expected(), Expect::Ready);
  EXPECT_EQ(session.TimeLimit(), 5s);
  EXPECT_EQ(Take(session, "ready Tester"), Event(Ready{"Tester"}));
  EXPECT_EQ(session.TimeLimit(), std::nullopt);
  EXPECT_EQ(session.Pass(1), "pass 1\n");
  EXPECT_EQ(session.Sense(core::START_CELL, {}), "sense 0 15 0 0 0 0\n");
  EXPECT_EQ(session.Expected(), Expect::MapOrMove);
  EXPECT_EQ(session.TimeLimit(), 300ms);
  EXPECT_EQ(Take(session, "map 0 15 24"), Event(MapValue{{0, 15}, 24}));
  EXPECT_EQ(Take(session, "map 0 14 -"), Event(MapValue{{0, 14}, core::CELL_OPEN}));
  EXPECT_EQ(session.TimeLimit(), 300ms);  // map lines leave the limit running
  EXPECT_EQ(Take(session, "up"), Event(Moved{core::Direction::Up}));
  EXPECT_EQ(session.Expected(), Expect::Nothing);
  EXPECT_EQ(session.TimeUp(), Event(std::monostate{}));  // nothing was asked
  EXPECT_EQ(session.Pass(2), "pass 2\n");
  EXPECT_EQ(session.Sense({0, 15}, {}), "sense 0 15 0 0 0 0\n");
  EXPECT_EQ(Take(session, "stay"), Event(Moved{core::Direction::Stay}));
  EXPECT_EQ(session.End(), "end\n");
  EXPECT_TRUE(session.Over());
  EXPECT_EQ(Take(session, "garbage"), Event(std::monostate{}));  // after the end, nothing counts
}

TEST(ProtocolTest, SessionFaultsALineOutOfTurnOrOutOfTheProtocol) {
  const std::string longest(MAX_LINE_BYTES, 'x');
  const std::string longest_message =
      "The robot wrote a line longer than 4096 bytes: \"" + std::string(80, 'x') + "...\".";
  // Views, not strings: GCC 12 at -O3 takes the cleanup of a half-built array
  // of strings for a read of uninitialised ones (-Wmaybe-uninitialized).
  const struct {
    int senses;  // 0: at the greeting, 1: after a sense, -1: between steps
    std::string_view text;
    bool too_long;
    std::string_view message;
  } cases[] = {
      {0, "up", false, "The robot answered the greeting with \"up\" instead of ready."},
      {1, "ready", false,
       "The robot answered a sense with \"ready\" instead of a map line or a move."},
      {-1, "up", false, "The robot wrote \"up\" when nothing was asked of it."},
      {-1, "map 1 1 1", false, "The robot wrote \"map 1 1 1\" when nothing was asked of it."},
      {0, "hello", false, "The robot wrote a line that is not in the protocol: \"hello\"."},
      {1, "UP", false, "The robot wrote a line that is not in the protocol: \"UP\"."},
      {-1, "x", false, "The robot wrote a line that is not in the protocol: \"x\"."},
      {1, longest, true, longest_message},
  };
  for (const auto& c : cases) {
    Session session;
    session.Hello();
    if (c.senses != 0) {
      Take(session, "ready");
      session.Pass(1);
    }
    if (c.senses == 1) session.Sense(core::START_CELL, {});
    EXPECT_EQ(session.Take(Line{std::string(c.text), c.too_long}),
              Event(Fault{std::string(c.message)}))
        << c.text;
    EXPECT_TRUE(session.Over());
    EXPECT_EQ(Take(session, "up"), Event(std::monostate{}));  // the first fault is the one
  }
}

TEST(ProtocolTest, SessionSaysWhichLimitRanOut) {
  Session greeting({1500ms, 2s});
  greeting.Hello();
  EXPECT_EQ(greeting.TimeUp(), Event(Fault{"The robot did not answer within 1500 milliseconds."}));
  EXPECT_TRUE(greeting.Over());

  Session sensing;
  sensing.Hello();
  Take(sensing, "ready");
  sensing.Sense({3, 4}, {});
  Take(sensing, "map 3 4 9");
  EXPECT_EQ(sensing.TimeUp(), Event(Fault{"The robot did not answer within 2 seconds."}));

  Session defaults;
  defaults.Hello();
  EXPECT_EQ(defaults.TimeUp(), Event(Fault{"The robot did not answer within 10 seconds."}));
}

TEST(ProtocolTest, SessionRefusesLinesWrittenOutOfOrder) {
  Session before_ready;
  EXPECT_THROW(before_ready.Sense({0, 0}, {}), std::logic_error);
  before_ready.Hello();
  EXPECT_THROW(before_ready.Hello(), std::logic_error);
  EXPECT_THROW(before_ready.Pass(1), std::logic_error);

  Session sensing;
  sensing.Hello();
  Take(sensing, "ready");
  EXPECT_THROW(sensing.Pass(3), std::logic_error);
  sensing.Sense({0, 0}, {});
  EXPECT_THROW(sensing.Sense({0, 0}, {}), std::logic_error);  // the answer is still due
  EXPECT_EQ(sensing.End(), "end\n");  // a run may end while the robot thinks
  EXPECT_THROW(sensing.End(), std::logic_error);
}

TEST(ProtocolTest, FaultMessagesHaveTheirExactTexts) {
  const struct {
    std::string message;
    std::string expected;
  } cases[] = {
      {ObstacleMessage({4, 9}), "The robot ran into an obstacle at column 4, row 9."},
      {OffBoardMessage({-1, 15}), "The robot ran off the board at column -1, row 15."},
      {NoAnswerMessage(2s), "The robot did not answer within 2 seconds."},
      {NoAnswerMessage(1s), "The robot did not answer within 1 second."},
      {NoAnswerMessage(10s), "The robot did not answer within 10 seconds."},
      {NoAnswerMessage(1ms), "The robot did not answer within 1 millisecond."},
      {ExitMessage(3), "The robot stopped: exit status 3."},
      {SignalMessage(11), "The robot stopped: killed by signal 11 (Segmentation fault)."},
      {SignalMessage(9), "The robot stopped: killed by signal 9 (Killed)."},
      {SignalMessage(40), "The robot stopped: killed by signal 40."},
      {OutputClosedMessage(), "The robot closed its standard output."},
      {InputClosedMessage(), "The robot closed its standard input."},
      {CannotStartMessage("no-such-robot", ENOENT),
       "The robot cannot be started: no-such-robot: No such file or directory."},
      {CannotStartMessage("./plain.txt", ENOEXEC),
       "The robot cannot be started: ./plain.txt: Exec format error."},
      {RefusedLineMessage("\x1b[2Jgone"),
       "The robot wrote a line that is not in the protocol: \"\\x1B[2Jgone\"."},
  };
  for (const auto& c : cases) EXPECT_EQ(c.message, c.expected);
}

TEST(ProtocolTest, QuotesALineAsOneLineOfPrintableText) {
  const struct {
    std::string line;
    std::string quoted;
  } cases[] = {
      {"plain", "\"plain\""},
      {"say \"hi\" \\o/", "\"say \\\"hi\\\" \\\\o/\""},
      {"tab\there", "\"tab\\there\""},
      {std::string("nul\0bell\a", 9), "\"nul\\x00bell\\x07\""},
      {"del\x7f", "\"del\\x7F\""},
      {"caf\xc3\xa9", "\"caf\xc3\xa9\""},                                 // UTF-8 as it is
      {"bad\xc3(\xff\xed\xa0\x80", "\"bad\\xC3(\\xFF\\xED\\xA0\\x80\""},  // not UTF-8
      {std::string(80, 'a'), "\"" + std::string(80, 'a') + "\""},
      {std::string(81, 'a'), "\"" + std::string(80, 'a') + "...\""},
      {std::string(79, 'a') + "\xe2\x82\xac" + "b",
       "\"" + std::string(79, 'a') + "\xe2\x82\xac...\""},
  };
  for (const auto& c : cases) EXPECT_EQ(Quote(c.line), c.quoted);
}

TEST(ProtocolTest, TakesTheLastLinesOfStandardError) {
  std::string twelve;
  for (int i = 1; i <= 12; ++i) twelve += "line " + std::to_string(i) + "\n";
  std::string ten_kept;
  for (int i = 3; i <= 12; ++i) ten_kept += (i > 3 ? "\n" : "") + ("line " + std::to_string(i));
  const std::string wide(1000, 'w');
  const struct {
    std::string comment;
    std::string log;
    std::string tail;
  } cases[] = {
      {"nothing", "", ""},
      {"white space alone", " \n\r\n\t\n", ""},
      {"one line without its feed", "Traceback", "Traceback"},
      {"CR LF lines", "first\r\nsecond\r\n", "first\nsecond"},
      {"the last ten lines", twelve, ten_kept},
      {"blank lines at the end dropped", "a\n\nb\n\n\n", "a\n\nb"},
      {"whole lines within 2 KiB", wide + "\n" + wide + "\n" + wide + "\n", wide + "\n" + wide},
      {"a last line alone too long keeps its end", "x\n" + std::string(3000, 'z') + "!",
       std::string(2047, 'z') + "!"},
      {"control bytes escaped", "bell\a\n", "bell\\x07"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ErrorTail(c.log), c.tail) << c.comment;
    EXPECT_LE(ErrorTail(c.log).size(), ERROR_TAIL_BYTES) << c.comment;
  }
  EXPECT_EQ(WithErrorTail(ExitMessage(1), "oops\n"), "The robot stopped: exit status 1.\noops");
  EXPECT_EQ(WithErrorTail(ExitMessage(1), "\n"), "The robot stopped: exit status 1.");
}

}  // namespace
}  // namespace robot
