// Tests of the .maze format: the bytes Save Maze writes, and what Load Maze
// makes of good, short, bad, long and odd files.
#include "files/maze_file.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>  // mkfifo
#include <unistd.h>

#include "core/board.h"
#include "tests/support/maze_text.h"
#include "tests/support/stream_reading.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::Fields;
using test_support::MazeBytes;
using test_support::ReadBytes;
using test_support::RowsWith;
using test_support::TempDir;
using test_support::WriteBytes;

constexpr std::int32_t kUntouched = 7;  // no cell code: shows a cell the load left alone

core::Grid Untouched() {
  core::Grid grid;
  grid.fill(kUntouched);
  return grid;
}

std::int32_t& At(core::Grid& grid, std::int32_t x, std::int32_t y) {
  return grid[core::CellIndex({x, y})];
}

// A row of 16 cells, different for every k from 0 to 16.
std::string Pattern(unsigned k) {
  const unsigned bits = ((k + 1) * 40503u) & 0xFFFFu;
  std::string row;
  for (unsigned x = 0; x < 16; ++x) {
    row += (bits >> x) & 1u ? '1' : '0';
  }
  return row;
}

std::string Lines(unsigned first, unsigned count, const std::string& end = "\r\n") {
  std::string text;
  for (unsigned k = first; k < first + count; ++k) {
    text += Fields(Pattern(k)) + end;
  }
  return text;
}

// The grid expected after a load into Untouched(): rows given as 16 cells,
// '1' CELL_OBSTACLE, '0' CELL_OPEN, '?' untouched; missing rows untouched.
core::Grid Expected(const std::map<std::int32_t, std::string>& rows) {
  core::Grid grid = Untouched();
  for (const auto& [y, row] : rows) {
    for (std::int32_t x = 0; x < 16; ++x) {
      const char c = row.at(static_cast<std::size_t>(x));
      At(grid, x, y) = c == '1' ? core::CELL_OBSTACLE : c == '0' ? core::CELL_OPEN : kUntouched;
    }
  }
  return grid;
}

std::map<std::int32_t, std::string> PatternRows(unsigned first, unsigned count) {
  std::map<std::int32_t, std::string> rows;
  for (unsigned k = 0; k < count; ++k) {
    rows[static_cast<std::int32_t>(k)] = Pattern(first + k);
  }
  return rows;
}

TEST(MazeFileTest, EmptyBoardIs528BytesOfZeros) {
  core::Model model{};
  core::ResetGrids(model);
  ASSERT_EQ(model.MazeGrid[core::CellIndex(core::GOAL_CELL)], 0);  // written as 0 too
  TempDir dir;
  const files::SaveResult saved = files::SaveMazeFile(model.MazeGrid, dir / "empty.maze");
  ASSERT_TRUE(saved.ok) << saved.error;

  std::string expected;
  for (int y = 0; y < 16; ++y) {
    expected += "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n";
  }
  const std::string bytes = ReadBytes(dir / "empty.maze");
  EXPECT_EQ(bytes.size(), 528u);
  EXPECT_EQ(bytes, expected);
}

TEST(MazeFileTest, ObstaclesAreOnesAlongTheirRow) {
  core::Grid maze;
  maze.fill(core::CELL_OPEN);
  At(maze, 3, 0) = core::CELL_OBSTACLE;
  At(maze, 15, 15) = core::CELL_OBSTACLE;
  At(maze, 0, 1) = 253;  // only 255 is an obstacle
  TempDir dir;
  ASSERT_TRUE(files::SaveMazeFile(maze, dir / "m.maze").ok);
  const std::string bytes = ReadBytes(dir / "m.maze");
  EXPECT_EQ(bytes.substr(0, 33), "0,0,0,1,0,0,0,0,0,0,0,0,0,0,0,0\r\n");
  EXPECT_EQ(bytes.substr(33, 33), "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n");
  EXPECT_EQ(bytes.substr(528 - 33), "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,1\r\n");
}

TEST(MazeFileTest, SavedMazeLoadsBackWithTheSameObstacles) {
  core::Grid maze;
  for (std::size_t i = 0; i < maze.size(); ++i) {
    maze[i] = (i * 37 + i / 5) % 3 == 0 ? core::CELL_OBSTACLE : core::CELL_OPEN;
  }
  maze[core::CellIndex(core::GOAL_CELL)] = 0;
  TempDir dir;
  ASSERT_TRUE(files::SaveMazeFile(maze, dir / "m.maze").ok);
  core::Grid loaded = Untouched();
  const files::LoadResult result = files::LoadMazeFile(loaded, dir / "m.maze");
  EXPECT_TRUE(result.opened);
  EXPECT_TRUE(result.errors.empty());
  for (std::size_t i = 0; i < maze.size(); ++i) {
    EXPECT_EQ(loaded[i], maze[i] == core::CELL_OBSTACLE ? core::CELL_OBSTACLE : core::CELL_OPEN)
        << "element " << i;
  }
}

struct LoadCase {
  const char* what;
  std::string bytes;
  core::Grid expected;
  std::vector<std::uint32_t> error_lines;
};

TEST(MazeFileTest, LoadStoresCellByCellAndLeavesBadLinesToTheNext) {
  const std::string fifteen = Fields(Pattern(1).substr(0, 15));
  const std::vector<LoadCase> cases = {
      {"16 lines", Lines(0, 16), Expected(PatternRows(0, 16)), {}},
      {"10 complete lines", Lines(0, 10), Expected(PatternRows(0, 10)), {}},
      // The blank line ends the input without a message.
      {"blank fifth line", Lines(0, 4) + "\r\n" + Lines(4, 5), Expected(PatternRows(0, 4)), {}},
      // Its 15 cells stay, the 16th keeps its value; the file ends there.
      {"15 fields on the last line",
       Lines(0, 1) + fifteen + "\r\n",
       Expected({{0, Pattern(0)}, {1, Pattern(1).substr(0, 15) + "?"}}),
       {2}},
      // The next line goes into the same row, from column 0.
      {"15 fields, then a full line",
       Lines(0, 1) + fifteen + "\r\n" + Lines(2, 1),
       Expected({{0, Pattern(0)}, {1, Pattern(2)}}),
       {2}},
      {"letter first, last line", "x," + Fields(Pattern(0).substr(1)) + "\r\n", Expected({}), {1}},
      {"letter first, then a full line",
       "x," + Fields(Pattern(0).substr(1)) + "\r\n" + Lines(1, 1),
       Expected({{0, Pattern(1)}}),
       {1}},
      // A bad field in the middle: the cells before it are stored.
      {"bad middle field", "1,1,1,,0\r\n", Expected({{0, "111?????????????"}}), {1}},
      {"two bad lines",
       "1\r\n" + Lines(0, 1) + "0,x\r\n" + Lines(1, 1),
       Expected({{0, Pattern(0)}, {1, Pattern(1)}}),
       {1, 3}},
      {"what converts to 1 is an obstacle",
       " 1,+1,01,1x,\"1\",2,255,-1,0,00,-0,0,0,0,0,0\r\n",
       Expected({{0, "1111100000000000"}}),
       {}},
      // Reading stops once row 15 is filled: the 17th line, bad or not, is never read.
      {"more than 16 lines",
       Lines(0, 16) + "x\r\n" + Lines(16, 1),
       Expected(PatternRows(0, 16)),
       {}},
      {"more than 16 fields", Fields(Pattern(3)) + ",1,x\r\n", Expected({{0, Pattern(3)}}), {}},
      {"empty file", "", Expected({}), {}},
      {"LF line ends", Lines(0, 16, "\n"), Expected(PatternRows(0, 16)), {}},
      {"byte-order mark", "\xEF\xBB\xBF" + Lines(0, 16), Expected(PatternRows(0, 16)), {}},
      {"no line end at the end",
       Lines(0, 15) + Fields(Pattern(15)),
       Expected(PatternRows(0, 16)),
       {}},
  };
  TempDir dir;
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir / "load.maze";
    WriteBytes(path, c.bytes);
    core::Grid maze = Untouched();
    const files::LoadResult result = files::LoadMazeFile(maze, path);
    EXPECT_TRUE(result.opened);
    EXPECT_EQ(result.open_error, "");
    EXPECT_EQ(result.read_error, "");
    EXPECT_EQ(maze, c.expected);
    std::vector<std::uint32_t> lines;
    for (const files::LoadError& error : result.errors) {
      lines.push_back(error.line);
    }
    EXPECT_EQ(lines, c.error_lines);
  }
}

TEST(MazeFileTest, BadLineIsReportedAtOnceWithTheReaderMessage) {
  TempDir dir;
  const std::string path = dir / "bad.maze";
  WriteBytes(path, Lines(0, 1) + "1,x\r\n" + "2\r\n" + Lines(1, 1));
  core::Grid maze = Untouched();
  std::vector<std::string> seen;
  const files::LoadResult result =
      files::LoadMazeFile(maze, path, [&](const files::LoadError& error) {
        // Called before the next line is read: row 1 holds only the cell
        // stored before the failing field.
        if (seen.empty()) {
          EXPECT_EQ(At(maze, 0, 1), core::CELL_OBSTACLE);
          EXPECT_EQ(At(maze, 1, 1), kUntouched);
        }
        seen.push_back(std::to_string(error.line) + " " + error.message);
      });
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].substr(0, seen[0].find(", function:")),
            "2 csv::ifstream Conversion error at line no.:2, filename:" + path +
                ", token position:2, token:x");
  EXPECT_EQ(seen[1].substr(0, seen[1].find(", function:")),
            "3 csv::ifstream Conversion error at line no.:3, filename:" + path +
                ", token position:2, token:");
  ASSERT_EQ(result.errors.size(), 2u);
  EXPECT_EQ(std::to_string(result.errors[1].line) + " " + result.errors[1].message, seen[1]);
  EXPECT_EQ(maze, Expected({{0, Pattern(0)}, {1, Pattern(1)}}));
}

TEST(MazeFileTest, LoadCanPutObstaclesOnStartAndGoal) {
  TempDir dir;
  WriteBytes(dir / "m.maze", MazeBytes(RowsWith({core::START_CELL, core::GOAL_CELL})));
  core::Grid maze{};
  files::LoadMazeFile(maze, dir / "m.maze");
  EXPECT_EQ(maze[core::CellIndex(core::START_CELL)], core::CELL_OBSTACLE);
  EXPECT_EQ(maze[core::CellIndex(core::GOAL_CELL)], core::CELL_OBSTACLE);
}

TEST(MazeFileTest, FileThatCannotBeReadIsReportedAndChangesNothing) {
  TempDir dir;
  struct Case {
    const char* what;
    std::string path;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"missing file", dir / "missing.maze", "No such file or directory"},
      {"missing folder", dir / "no/such.maze", "No such file or directory"},
      {"a folder", dir.path().string(), "Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    core::Grid maze = Untouched();
    const files::LoadResult result = files::LoadMazeFile(maze, c.path);
    EXPECT_FALSE(result.opened);
    EXPECT_EQ(result.open_error, c.path + ": " + c.reason);
    EXPECT_TRUE(result.errors.empty());
    EXPECT_EQ(maze, Untouched());
  }
}

TEST(MazeFileTest, ReadErrorIsReported) {
  // This process's memory file opens but fails to read at offset 0.
  core::Grid maze = Untouched();
  const files::LoadResult result = files::LoadMazeFile(maze, "/proc/self/mem");
  if (!result.opened) {
    GTEST_SKIP() << "cannot open /proc/self/mem here: " << result.open_error;
  }
  EXPECT_EQ(result.read_error, "/proc/self/mem: Input/output error");
  EXPECT_EQ(maze, Untouched());
}

TEST(MazeFileTest, LoadStopsAtTheHundredthBadLineAndSaysSo) {
  struct Case {
    const char* what;
    std::string bytes;
    std::size_t calls;  // bad lines reported as they were met
    bool stopped;
    std::map<std::int32_t, std::string> rows;
  };
  std::string bad_99;
  std::string bad_150;
  for (int i = 0; i < 150; ++i) {
    (i < 99 ? bad_99 : bad_150) += "x\r\n";
  }
  bad_150 = bad_99 + bad_150;
  const std::vector<Case> cases = {
      // 99 bad lines are all shown and the rows after them load as ever.
      {"99 bad lines", Lines(0, 2) + bad_99 + Lines(2, 14), 99, false, PatternRows(0, 16)},
      // The 100th ends the load; the rows read before it stay.
      {"150 bad lines", Lines(0, 2) + bad_150 + Lines(2, 14), 100, true, PatternRows(0, 2)},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir / "bad.maze";
    WriteBytes(path, c.bytes);
    core::Grid maze = Untouched();
    std::size_t calls = 0;
    const files::LoadResult result =
        files::LoadMazeFile(maze, path, [&calls](const files::LoadError&) { ++calls; });
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(result.stopped, c.stopped);
    ASSERT_EQ(result.errors.size(), c.calls + (c.stopped ? 1 : 0));
    EXPECT_EQ(result.errors[c.calls - 1].line, c.calls + 2);
    if (c.stopped) {
      EXPECT_EQ(result.errors.back().line, 102u);
      EXPECT_EQ(result.errors.back().message, "Load Maze stopped at line no.:102, filename:" +
                                                  path + ", after 100 lines that did not convert");
    }
    EXPECT_TRUE(result.read_error.empty());
    EXPECT_EQ(maze, Expected(c.rows));
  }
}

// A line longer than the reader keeps is read as its first bytes: a 16th
// field whose digits come before the cut converts as it always did.
TEST(MazeFileTest, LongLineLoadsFromItsFirstBytes) {
  TempDir dir;
  const std::string path = dir / "long.maze";
  WriteBytes(path, Fields(Pattern(0)) + std::string(1 << 20, 'x') + "\r\n" + Lines(1, 1));
  core::Grid maze = Untouched();
  const files::LoadResult result = files::LoadMazeFile(maze, path);
  EXPECT_TRUE(result.errors.empty());
  EXPECT_EQ(maze, Expected({{0, Pattern(0)}, {1, Pattern(1)}}));
}

// /dev/zero, a sparse file of 64 GiB and a pipe that never ends all stop at
// the bound with a read error; the rows read before it stay.
TEST(MazeFileTest, ReadingStopsAtTheByteBound) {
  TempDir dir;
  const std::string sparse = dir / "sparse.maze";
  WriteBytes(sparse, Lines(0, 1));
  std::filesystem::resize_file(sparse, std::uintmax_t{64} << 30);
  const std::string fifo = dir / "endless.maze";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Writes one line, then digits without end, until the reader goes away.
  std::thread writer([&fifo] {
    std::signal(SIGPIPE, SIG_IGN);
    const int fd = ::open(fifo.c_str(), O_WRONLY);
    if (fd < 0) return;
    const std::string first = Lines(1, 1);
    const std::string digits(65536, '0');
    bool open = ::write(fd, first.data(), first.size()) > 0;
    while (open) {
      open = ::write(fd, digits.data(), digits.size()) > 0;
    }
    ::close(fd);
  });
  struct Case {
    const char* what;
    std::string path;
    std::map<std::int32_t, std::string> rows;
  };
  const std::vector<Case> cases = {
      {"/dev/zero", "/dev/zero", {}},
      {"sparse file", sparse, {{0, Pattern(0)}}},
      {"endless pipe", fifo, {{0, Pattern(1)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    core::Grid maze = Untouched();
    const files::LoadResult result = files::LoadMazeFile(maze, c.path);
    EXPECT_TRUE(result.opened);
    EXPECT_EQ(result.read_error,
              c.path +
                  ": longer than 16777216 bytes, far more than a maze holds; reading "
                  "stopped after line " +
                  std::to_string(c.rows.size()));
    EXPECT_EQ(maze, Expected(c.rows));
  }
  writer.join();
}

// Load Maze against the same load with every field through a string stream,
// as it read before it converted fields itself: the grid, the bad lines with
// their messages, and the errors of opening and reading must be the same.
::testing::AssertionResult LoadsAsByStream(const std::string& path) {
  core::Grid maze = Untouched();
  core::Grid by_stream = Untouched();
  const files::LoadResult result = files::LoadMazeFile(maze, path);
  const files::LoadResult expected = test_support::LoadMazeByStream(by_stream, path);
  if (maze != by_stream) return ::testing::AssertionFailure() << "the grids differ";
  if (result.opened != expected.opened || result.open_error != expected.open_error ||
      result.read_error != expected.read_error || result.stopped != expected.stopped ||
      result.errors.size() != expected.errors.size()) {
    return ::testing::AssertionFailure()
           << "opened " << result.opened << " " << expected.opened << ", open error \""
           << result.open_error << "\" \"" << expected.open_error << "\", read error \""
           << result.read_error << "\" \"" << expected.read_error << "\", " << result.errors.size()
           << " and " << expected.errors.size() << " errors";
  }
  std::string signature;
  for (std::size_t i = 0; i < result.errors.size(); ++i) {
    if (result.errors[i].line != expected.errors[i].line ||
        !test_support::SameMessage(result.errors[i].message, expected.errors[i].message,
                                   signature)) {
      return ::testing::AssertionFailure()
             << "error " << i << ": " << result.errors[i].line << " " << result.errors[i].message
             << " against " << expected.errors[i].line << " " << expected.errors[i].message;
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(MazeFileTest, LoadKeepsTheStreamRulesOnHandMadeFiles) {
  const std::string row = Fields(Pattern(0));
  const std::string zeros = Fields(std::string(16, '0'));
  std::string bad_150;
  for (int i = 0; i < 150; ++i) bad_150 += "x,1\r\n";
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"as Save Maze writes", Lines(0, 16)},
      {"bare line feeds", Lines(0, 16, "\n")},
      {"byte-order mark", "\xEF\xBB\xBF" + Lines(0, 16)},
      {"fields in quotes", "\"1\",\"0\",\"\",\"1\"\"\",\"1,1\",1\"\r\n" + Lines(0, 3)},
      {"escapes", "1$$0,$$1,&quot;1&quot;,\"&quot;\",1&quot;,$,&,$$$\r\n" + Lines(0, 3)},
      {"blanks and signs", " 1,\t1,\v1,+1,-1,-0,+0,- 1,+-1, ,\f0,  +1,01,001,-01,1\r\n" + row},
      {"trailing characters", "1x,0 ,1\",1.5,1e3,0x1,1-,1+1,1 1,1\t,1;,1#,1##,1$,0,0\r\n"},
      {"numbers out of range", "2147483647,-2147483648,2147483648\r\n-2147483649,1\r\n" + row},
      {"numbers far out of range", "99999999999999999999,-99999999999999999999\r\n" + row},
      {"a carriage return inside a line", "1\r1,0\r\n1,\r1\r\n" + row},
      {"blank line after row 4", Lines(0, 4) + "\r\n" + Lines(4, 12)},
      {"too few and too many fields", Fields("111") + "\r\n" + row + ",1,x\r\n" + row},
      {"lines after row 15", Lines(0, 16) + "x\r\n" + Lines(0, 2)},
      {"a 16th field cut at 64 KiB", zeros.substr(0, 30) + "1" + std::string(1 << 17, 'x') + "\n"},
      {"a 16th field of digits past 64 KiB",
       zeros.substr(0, 30) + std::string(csv::MAX_LINE_LENGTH, '7') + "\n" + row},
      {"150 bad lines", Lines(0, 2) + bad_150 + Lines(2, 14)},
      {"empty file", ""},
      {"one digit", "1"},
  };
  TempDir dir;
  for (const auto& [what, bytes] : cases) {
    const std::string path = dir / "hand.maze";
    WriteBytes(path, bytes);
    EXPECT_TRUE(LoadsAsByStream(path)) << what;
  }
  // The 16 MiB bound, with rows read before it, a folder and a missing file.
  const std::string sparse = dir / "sparse.maze";
  WriteBytes(sparse, Lines(0, 3));
  std::filesystem::resize_file(sparse, files::MAX_MAZE_FILE_BYTES + 1);
  EXPECT_TRUE(LoadsAsByStream(sparse)) << "longer than the bound";
  EXPECT_TRUE(LoadsAsByStream(dir.path().string())) << "a folder";
  EXPECT_TRUE(LoadsAsByStream(dir / "missing.maze")) << "a missing file";
}

// Random files of maze-like lines whose fields are mostly well formed, with
// odd ones among them, lines short or long, and now and then a blank line.
TEST(MazeFileTest, LoadKeepsTheStreamRulesOnRandomFiles) {
  const std::vector<std::string> fields = {"0",
                                           "1",
                                           "0",
                                           "1",
                                           "0",
                                           "1",
                                           " 1",
                                           "+1",
                                           "-1",
                                           "01",
                                           "1x",
                                           "\"1\"",
                                           "\"0\"",
                                           "",
                                           "x",
                                           "2147483648",
                                           "-2147483649",
                                           "1$$1",
                                           "&quot;1&quot;",
                                           "\"1,1\"",
                                           "\"\"",
                                           "1\r1",
                                           " ",
                                           "\t0",
                                           "\""};
  std::mt19937 random(528);
  const auto below = [&random](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
  };
  TempDir dir;
  const std::string path = dir / "random.maze";
  for (int file = 0; file < 400; ++file) {
    std::string bytes = below(10) == 0 ? "\xEF\xBB\xBF" : "";
    for (std::size_t line = 14 + below(5); line > 0; --line) {
      const std::size_t count = below(4) == 0 ? 14 + below(4) : 16;
      for (std::size_t i = 0; i < count; ++i) {
        bytes += (i == 0 ? "" : ",") + fields[below(below(3) == 0 ? fields.size() : 2)];
      }
      bytes += below(2) == 0 ? "\n" : "\r\n";
      if (below(40) == 0) bytes += "\n";
    }
    WriteBytes(path, bytes);
    ASSERT_TRUE(LoadsAsByStream(path)) << testing::PrintToString(bytes);
  }
}

}  // namespace
