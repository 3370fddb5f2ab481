// Runs the kestrune-sim executable on maze files and checks its JSON lines
// and exit status.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>  // mkfifo
#include <sys/wait.h>  // WIFEXITED
#include <termios.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/maze_generator.h"
#include "csv/ofstream.h"
#include "files/maze_file.h"
#include "kestrune/version.h"
#include "runner/generate.h"
#include "tests/runner/json.h"
#include "tests/support/child_process.h"
#include "tests/support/maze_text.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

struct Outcome {
  int status = -1;
  std::vector<std::string> lines;  // standard output, one JSON object each
  std::string err;
};

std::string Quote(const std::string& arg) {
  std::string out = "'";
  for (char c : arg) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

class SimTest : public ::testing::Test {
 protected:
  // Writes rows (row 0 first) of '0'/'1' as a CRLF .maze file.
  std::string Maze(const std::string& name, const std::vector<std::string>& rows) {
    std::string text;
    for (const std::string& row : rows) text += test_support::Fields(row) + "\r\n";
    return Raw(name, text);
  }
  std::string Raw(const std::string& name, const std::string& text) {
    const std::string path = temp_ / name;
    test_support::WriteBytes(path, text);
    return path;
  }

  // Runs the runner with `args`, in the folder `cwd` when one is given.
  Outcome Run(const std::vector<std::string>& args, const std::string& cwd = "") {
    std::string command = cwd.empty() ? "" : "cd " + Quote(cwd) + " && ";
    command += Quote(KESTRUNE_SIM);
    for (const std::string& a : args) command += " " + Quote(a);
    command += " 2>" + Quote((dir_ / "stderr").string());
    Outcome out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    std::string text;
    std::array<char, 4096> buffer{};
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
      text.append(buffer.data(), n);
    const int raw = ::pclose(pipe);
    out.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) out.lines.push_back(line);
    out.err = test_support::ReadBytes((dir_ / "stderr").string());
    return out;
  }

  static std::vector<std::string> EmptyRows() {
    return std::vector<std::string>(16, std::string(16, '0'));
  }

  test_support::TempDir temp_;
  const fs::path dir_ = temp_.path();
};

testjson::Value Parse(const std::string& line, std::vector<std::string>* keys = nullptr) {
  testjson::Parser parser(line);
  testjson::Value v = parser.ParseDocument();
  if (keys != nullptr) *keys = parser.top_level_keys;
  return v;
}

// The bytes of every file in `dir`, by name.
std::map<std::string, std::string> Files(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    files[entry.path().filename().string()] = test_support::ReadBytes(entry.path().string());
  }
  return files;
}

using Cell = std::pair<std::int64_t, std::int64_t>;

Cell CellOf(const testjson::Value& v) { return {v[0].integer(), v[1].integer()}; }

TEST_F(SimTest, EmptyBoardCompletesInTwoPassesOf24Ticks) {
  const std::string maze = Maze("empty.maze", EmptyRows());
  const Outcome out = Run({maze});
  ASSERT_EQ(out.status, 0) << out.err;
  ASSERT_EQ(out.lines.size(), 1u);

  std::vector<std::string> keys;
  const testjson::Value run = Parse(out.lines[0], &keys);
  EXPECT_EQ(keys, (std::vector<std::string>{"file", "maze", "errors", "completed", "ticks",
                                            "pass1_ticks", "pass2_ticks", "robot", "heading",
                                            "pass1_path", "pass2_path", "shortest"}));
  EXPECT_EQ(run["file"].string(), maze);
  ASSERT_EQ(run["maze"].array().size(), 16u);
  for (const auto& row : run["maze"].array()) EXPECT_EQ(row.string(), std::string(16, '0'));
  EXPECT_TRUE(run["errors"].array().empty());
  EXPECT_TRUE(run["completed"].boolean());
  EXPECT_EQ(run["ticks"].integer(), 48);
  EXPECT_EQ(run["pass1_ticks"].integer(), 24);
  EXPECT_EQ(run["pass2_ticks"].integer(), 24);
  EXPECT_EQ(CellOf(run["robot"]), Cell(12, 3));
  EXPECT_EQ(run["heading"].string(), "Right");
  EXPECT_EQ(run["shortest"].integer(), 24);

  // Up column 0 to row 3, then right along row 3: the same in both passes.
  for (const char* pass : {"pass1_path", "pass2_path"}) {
    const auto& path = run[pass].array();
    ASSERT_EQ(path.size(), 24u) << pass;
    for (std::int64_t i = 0; i < 12; ++i)
      EXPECT_EQ(CellOf(path[static_cast<std::size_t>(i)]), Cell(0, 14 - i));
    for (std::int64_t i = 12; i < 24; ++i)
      EXPECT_EQ(CellOf(path[static_cast<std::size_t>(i)]), Cell(i - 11, 3));
  }
}

TEST_F(SimTest, WallInColumnSixTakes44ThenTwentyFourTicks) {
  std::vector<std::string> rows = EmptyRows();
  for (std::size_t y = 0; y <= 12; ++y) rows[y][6] = '1';
  const Outcome out = Run({Maze("wall.maze", rows)});
  ASSERT_EQ(out.status, 0) << out.err;
  const testjson::Value run = Parse(out.lines.at(0));
  EXPECT_EQ(run["maze"][0].string(), "0000001000000000");
  EXPECT_EQ(run["maze"][13].string(), std::string(16, '0'));
  EXPECT_EQ(run["pass1_ticks"].integer(), 44);
  EXPECT_EQ(run["pass2_ticks"].integer(), 24);
  EXPECT_EQ(run["ticks"].integer(), 68);
  const auto& second = run["pass2_path"].array();
  ASSERT_EQ(second.size(), 24u);
  EXPECT_EQ(CellOf(second[1]), Cell(0, 13));
  EXPECT_EQ(CellOf(second[13]), Cell(12, 13));
  EXPECT_EQ(CellOf(second[23]), Cell(12, 3));
  EXPECT_EQ(CellOf(run["pass1_path"].array().at(43)), Cell(12, 3));
}

TEST_F(SimTest, WalledOffGoalStopsAtTheTickBoundWithStatus2) {
  std::vector<std::string> rows = EmptyRows();
  rows[2][12] = rows[4][12] = rows[3][11] = rows[3][13] = '1';
  const Outcome out =
      Run({"--max-ticks", "300", Maze("shut.maze", rows), Maze("empty.maze", EmptyRows())});
  EXPECT_EQ(out.status, 2) << out.err;
  ASSERT_EQ(out.lines.size(), 2u);
  const testjson::Value shut = Parse(out.lines[0]);
  EXPECT_FALSE(shut["completed"].boolean());
  EXPECT_EQ(shut["ticks"].integer(), 300);
  EXPECT_TRUE(shut["pass1_ticks"].is_null());
  EXPECT_TRUE(shut["pass2_ticks"].is_null());
  EXPECT_EQ(shut["pass1_path"].array().size(), 300u);
  EXPECT_TRUE(shut["pass2_path"].array().empty());
  EXPECT_TRUE(shut["shortest"].is_null());
  EXPECT_TRUE(Parse(out.lines[1])["completed"].boolean());
}

TEST_F(SimTest, BadLinesAreListedWithTheReaderMessages) {
  // Line 2 has 15 fields, line 3 starts with a letter; both go into row 1.
  std::string text = std::string("1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n") +
                     "0,1,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n" + "x,0\r\n" +
                     "0,0,1,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n";
  const Outcome out = Run({Raw("bad.maze", text)});
  ASSERT_EQ(out.status, 0) << out.err;
  const testjson::Value run = Parse(out.lines.at(0));
  const auto& errors = run["errors"].array();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0]["line"].integer(), 2);
  EXPECT_EQ(errors[1]["line"].integer(), 3);
  EXPECT_NE(errors[0]["message"].string().find("Conversion error at line no.:2"),
            std::string::npos);
  EXPECT_NE(errors[1]["message"].string().find("token:x"), std::string::npos);
  EXPECT_EQ(run["maze"][0].string(), "1000000000000000");
  EXPECT_EQ(run["maze"][1].string(), "0010000000000000");
}

TEST_F(SimTest, UnreadableFileIsReportedAndTheOthersStillRun) {
  const std::string missing = (dir_ / "missing.maze").string();
  const Outcome out = Run({missing, Maze("empty.maze", EmptyRows())});
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.lines.size(), 1u);
  EXPECT_EQ(out.err, "kestrune-sim: cannot read " + missing + ": No such file or directory\n");
}

TEST_F(SimTest, WeightsDirIsMadeAndReceivesTheFinalMapOfEachMaze) {
  const fs::path weights = dir_ / "maps" / "new";
  const Outcome out = Run({"--weights-dir", weights.string(), Maze("empty.maze", EmptyRows())});
  ASSERT_EQ(out.status, 0) << out.err;
  const std::string text = test_support::ReadBytes((weights / "empty.wei").string());
  ASSERT_EQ(text.size(), 784u);
  EXPECT_EQ(text.substr(0, 49), "0F|0E|0D|0C|0B|0A|09|08|07|06|05|04|03|04|05|06\r\n");
}

TEST_F(SimTest, HelpAndVersionGoToStandardOutput) {
  const Outcome help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  ASSERT_FALSE(help.lines.empty());
  EXPECT_EQ(help.lines[0].rfind("Usage: kestrune-sim", 0), 0u);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(Run({"-h"}).lines, help.lines);
  EXPECT_EQ(Run({"--jobs=2", "--help", "--frobnicate"}).lines, help.lines);
  const Outcome version = Run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.lines,
            std::vector<std::string>{std::string("kestrune-sim ") + kestrune::VERSION});
}

// Each row: the arguments, then the one line that says what is wrong; each
// is followed by the hint to --help, and nothing runs.
TEST_F(SimTest, ABadArgumentPrintsItsLineAndAHint) {
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{}, "no maze file given"},
      {{"--jobs=2", "--"}, "no maze file given"},
      {{"--max-ticks", "ten", "a.maze"}, "--max-ticks takes a whole number, not 'ten'"},
      {{"--max-ticks"}, "--max-ticks needs a value"},
      {{"a.maze", "-j"}, "--jobs needs a value"},
      {{"--frobnicate", "a.maze"}, "unknown option '--frobnicate'"},
      {{"--job=2", "a.maze"}, "unknown option '--job'"},
      {{"--weights", "maps", "a.maze"}, "unknown option '--weights'"},
      {{"-x", "a.maze"}, "unknown option '-x'"},
      {{"--help=me"}, "--help takes no value"},
      {{"--jobs", "0", "a.maze"}, "--jobs takes a whole number from 1 to 1024, not '0'"},
      {{"--jobs=1025", "a.maze"}, "--jobs takes a whole number from 1 to 1024, not '1025'"},
      {{"-jtwo", "a.maze"}, "--jobs takes a whole number from 1 to 1024, not 'two'"},
      {{"--generate", "0", "--out", "x"},
       "--generate takes a whole number from 1 to 1000000, not '0'"},
      {{"--generate", "1e3", "--out", "x"},
       "--generate takes a whole number from 1 to 1000000, not '1e3'"},
      {{"--generate", "5"}, "--generate needs --out DIR"},
      {{"--generate", "5", "--out", "x", "a.maze"}, "--generate runs no maze files"},
      {{"--generate", "5", "--out", "x", "--kind", "spiral"},
       "--kind is corridors or scatter, not 'spiral'"},
      {{"--generate", "5", "--out", "x", "--kind", "scatter", "--density", "0.7"},
       "--density takes a number from 0 to 0.6, not '0.7'"},
      {{"--generate", "5", "--out", "x", "--kind", "scatter", "--density", "-0.1"},
       "--density takes a number from 0 to 0.6, not '-0.1'"},
      {{"--generate", "5", "--out", "x", "--kind", "scatter", "--density", "nan"},
       "--density takes a number from 0 to 0.6, not 'nan'"},
      {{"--generate", "5", "--out", "x", "--density", "0.3"}, "--density is for --kind scatter"},
      {{"--generate", "5", "--out", "x", "--seed", "-1"},
       "--seed takes a whole number from 0 to 4294967295, not '-1'"},
      {{"--generate", "5", "--out", "x", "--seed", "4294967296"},
       "--seed takes a whole number from 0 to 4294967295, not '4294967296'"},
      {{"--out", "x", "a.maze"}, "--out needs --generate"},
      {{"-o", "x", "a.maze"}, "--out needs --generate"},
      {{"--force", "a.maze"}, "--force needs --generate"},
      {{"--prefix", "x-", "a.maze"}, "--prefix needs --generate"},
      {{"--check", "--generate", "5", "--out", "x"}, "--check and --generate do not go together"},
      {{"--check"}, "no maze file given"},
      {{"--generate", "5", "--out", "x", "--prefix", "a/b"},
       "--prefix takes a name without a slash, not 'a/b'"},
      {{"--generate", "5", "--out", "x", "--first", "3", "--seed", "1"}, "--first needs --of"},
      {{"--generate", "5", "--out", "x", "--of", "9", "--seed", "1"}, "--of needs --first"},
      {{"--generate", "5", "--out", "x", "--first", "3", "--of", "9"}, "--first needs --seed"},
      {{"--generate", "5", "--out", "x", "--first", "6", "--of", "9", "--seed", "1"},
       "--first 6 and --generate 5 go past --of 9"},
      {{"--generate", "5", "--out", "x", "--first", "0", "--of", "9"},
       "--first takes a whole number from 1 to 1000000, not '0'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const Outcome out = Run(c.args);
    EXPECT_EQ(out.status, 1);
    EXPECT_TRUE(out.lines.empty());
    EXPECT_EQ(out.err, std::string("kestrune-sim: ") + c.message +
                           "\nTry 'kestrune-sim --help' for more information.\n");
  }
}

TEST_F(SimTest, OptionsTakeTheirGnuForms) {
  Maze("-dash.maze", EmptyRows());
  const std::string maze = Maze("empty.maze", EmptyRows());
  const Outcome plain = Run({"--max-ticks", "30", "--jobs", "1", maze});
  ASSERT_EQ(plain.status, 2) << plain.err;
  // Each row: the same run, its options written another way.
  const std::vector<std::string> forms[] = {
      {"--max-ticks=30", "--jobs=1", maze},
      {maze, "-j", "1", "--max-ticks", "30"},
      {"-j1", "--max-ticks=30", "--", maze},
  };
  for (const auto& args : forms) {
    const Outcome out = Run(args);
    EXPECT_EQ(out.status, 2) << ::testing::PrintToString(args);
    EXPECT_EQ(out.lines, plain.lines) << ::testing::PrintToString(args);
  }

  // A file whose name begins with a dash, after "--".
  const Outcome dash = Run({"--", "-dash.maze"}, dir_.string());
  ASSERT_EQ(dash.status, 0) << dash.err;
  ASSERT_EQ(dash.lines.size(), 1u);
  EXPECT_EQ(Parse(dash.lines[0])["file"].string(), "-dash.maze");

  // -w and -o for --weights-dir and --out.
  ASSERT_EQ(Run({"-w", (dir_ / "maps").string(), maze}).status, 0);
  EXPECT_TRUE(fs::is_regular_file(dir_ / "maps" / "empty.wei"));
  ASSERT_EQ(Run({"--generate=2", "-o", (dir_ / "set").string(), "--seed=3"}).status, 0);
  EXPECT_EQ(Files(dir_ / "set").size(), 2u);
}

TEST_F(SimTest, AFolderThatCannotBeMadeIsRefusedWithItsReason) {
  // Run as any user, a folder cannot be made inside a regular file, nor one
  // whose name is longer than a file name may be.
  const std::string file = Raw("plain", "x");
  const std::string maze = Maze("empty.maze", EmptyRows());
  for (const std::string& dir : {file, file + "/sub", (dir_ / std::string(300, 'a')).string()}) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--generate", "2", "--out", dir, "--seed", "1"},
          std::vector<std::string>{"--weights-dir", dir, maze}}) {
      const Outcome out = Run(args);
      EXPECT_EQ(out.status, 1) << args.front() << " " << dir;
      EXPECT_NE(out.err.find("kestrune-sim: cannot make the folder " + dir + ": "),
                std::string::npos)
          << out.err;
      EXPECT_TRUE(out.lines.empty());
    }
  }
}

TEST_F(SimTest, OutputThatCannotBeWrittenFailsWithAMessage) {
  // The seed of a generated set is printed nowhere else.
  const std::string err = (dir_ / "stderr").string();
  const std::string maze = Maze("empty.maze", EmptyRows());
  const std::string set = (dir_ / "set").string();
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{maze}, std::vector<std::string>{"--generate", "2", "--out", set},
        std::vector<std::string>{"--help"}}) {
    std::vector<std::string> command{KESTRUNE_SIM};
    command.insert(command.end(), args.begin(), args.end());
    const test_support::ChildOutcome child =
        test_support::RunChild(command, {.out = "/dev/full", .err = err});
    EXPECT_EQ(child.status, 1) << args.front();
    EXPECT_EQ(test_support::ReadBytes(err), "kestrune-sim: cannot write the output\n");
  }
}

TEST_F(SimTest, GeneratedSetsLoadCleanlyAndEveryMazeCompletes) {
  // Each row: the options of a set, its kind and density for the check.
  const struct {
    std::vector<std::string> options;
    core::MazeKind kind;
    double density;
  } cases[] = {
      {{}, core::MazeKind::Corridors, 0.0},  // the default kind
      {{"--kind", "scatter"}, core::MazeKind::Scatter, core::DEFAULT_SCATTER_DENSITY},
      {{"--kind", "scatter", "--density", "0.5"}, core::MazeKind::Scatter, 0.5},
  };
  int set = 0;
  for (const auto& c : cases) {
    const fs::path out_dir = dir_ / ("set" + std::to_string(++set));
    std::vector<std::string> args{"--generate", "40", "--out", out_dir.string(), "--seed", "7"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const Outcome made = Run(args);
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.lines, std::vector<std::string>{"seed 7"});

    const std::map<std::string, std::string> files = Files(out_dir);
    ASSERT_EQ(files.size(), 40u);
    std::vector<std::string> mazes;
    for (std::uint32_t i = 1; i <= 40; ++i) {
      const std::string path = (out_dir / runner::MazeFileName(i, 40)).string();
      SCOPED_TRACE(path);
      ASSERT_EQ(files.count(runner::MazeFileName(i, 40)), 1u);
      EXPECT_EQ(files.at(runner::MazeFileName(i, 40)).size(), 528u);
      core::Grid loaded{};
      const files::LoadResult load = files::LoadMazeFile(loaded, path);
      ASSERT_TRUE(load.opened) << load.open_error;
      EXPECT_TRUE(load.errors.empty());
      EXPECT_EQ(loaded, core::GenerateMaze(c.kind, runner::MazeSeed(7, i), c.density));
      mazes.push_back(path);
    }
    const Outcome ran = Run(mazes);
    EXPECT_EQ(ran.status, 0) << ran.err;
    ASSERT_EQ(ran.lines.size(), 40u);
    for (const std::string& line : ran.lines) EXPECT_TRUE(Parse(line)["completed"].boolean());
  }
}

TEST_F(SimTest, GenerateWithoutASeedPrintsOneThatMakesTheSetAgain) {
  const Outcome first =
      Run({"--generate", "5", "--out", (dir_ / "a").string(), "--kind", "scatter"});
  ASSERT_EQ(first.status, 0) << first.err;
  ASSERT_EQ(first.lines.size(), 1u);
  ASSERT_EQ(first.lines[0].rfind("seed ", 0), 0u) << first.lines[0];
  const std::string seed = first.lines[0].substr(5);
  const Outcome again =
      Run({"--generate", "5", "--out", (dir_ / "b").string(), "--kind", "scatter", "--seed", seed});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(Files(dir_ / "a"), Files(dir_ / "b"));
  const Outcome other = Run({"--generate", "5", "--out", (dir_ / "c").string(), "--kind", "scatter",
                             "--seed", std::to_string(std::stoul(seed) ^ 1u)});
  ASSERT_EQ(other.status, 0) << other.err;
  EXPECT_NE(Files(dir_ / "a"), Files(dir_ / "c"));
}

TEST_F(SimTest, GenerateReplacesAnEarlierSetOnlyWithForce) {
  const std::string out_dir = (dir_ / "set").string();
  ASSERT_EQ(Run({"--generate", "3", "--out", out_dir, "--seed", "1"}).status, 0);
  const std::string second = (dir_ / "set" / "maze-0002.maze").string();
  test_support::WriteBytes(second, "mine\r\n");

  const Outcome refused = Run({"--generate", "5", "--out", out_dir, "--seed", "2"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("maze-0001.maze already exists"), std::string::npos) << refused.err;
  EXPECT_TRUE(refused.lines.empty());
  EXPECT_EQ(test_support::ReadBytes(second), "mine\r\n");
  EXPECT_EQ(Files(dir_ / "set").size(), 3u);

  const Outcome forced = Run({"--generate", "5", "--out", out_dir, "--seed", "2", "--force"});
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_EQ(Files(dir_ / "set").size(), 5u);
  EXPECT_EQ(test_support::ReadBytes(second).size(), 528u);
}

TEST_F(SimTest, JobsPrintWhatOneJobPrints) {
  // Two generated sets whose files share names, so their maps share .wei
  // names too; among them bad files, unreadable ones and walled-off goals,
  // whose runs outgrow the paths kept in memory and are replayed, and a map
  // that cannot be saved because a folder holds its name.
  const fs::path corridors = dir_ / "corridors";
  const fs::path scatter = dir_ / "scatter";
  ASSERT_EQ(Run({"--generate", "150", "--out", corridors.string(), "--seed", "11"}).status, 0);
  ASSERT_EQ(Run({"--generate", "150", "--out", scatter.string(), "--seed", "12", "--kind",
                 "scatter", "--density", "0.45"})
                .status,
            0);
  std::vector<std::string> rows = EmptyRows();
  rows[2][12] = rows[4][12] = rows[3][11] = rows[3][13] = '1';
  fs::create_directories(dir_ / "folder.maze");
  std::vector<std::string> mazes;
  for (std::uint32_t i = 1; i <= 150; ++i) {
    mazes.push_back((corridors / runner::MazeFileName(i, 150)).string());
    mazes.push_back((scatter / runner::MazeFileName(i, 150)).string());
    if (i % 50 == 0) {
      const std::string n = std::to_string(i);
      mazes.push_back(Maze("shut" + n + ".maze", rows));
      mazes.push_back(Raw("bad" + n + ".maze", "0,1\r\nx\r\n"));
      mazes.push_back((dir_ / ("missing" + n + ".maze")).string());
      mazes.push_back((dir_ / "folder.maze").string());
    }
  }
  mazes.insert(mazes.begin() + 100, Maze("clash.maze", EmptyRows()));

  // The same weights folder each time, emptied between runs, so that the
  // messages naming it can be compared too.
  const fs::path weights = dir_ / "weights";
  std::vector<Outcome> outcomes;
  std::vector<std::map<std::string, std::string>> maps;
  for (const char* jobs : {"1", "4", "7"}) {
    fs::remove_all(weights);
    fs::create_directories(weights / "clash.wei");
    std::vector<std::string> args{"--jobs",        jobs, "--max-ticks", "17000", "--weights-dir",
                                  weights.string()};
    args.insert(args.end(), mazes.begin(), mazes.end());
    outcomes.push_back(Run(args));
    maps.push_back(Files(weights));
  }
  const Outcome& one = outcomes[0];
  EXPECT_EQ(one.status, 1);
  ASSERT_EQ(one.lines.size(), 300u + 3u * 2u + 1u);
  EXPECT_NE(one.err.find("folder.maze"), std::string::npos);
  EXPECT_NE(one.err.find("cannot save " + (weights / "clash.wei").string()), std::string::npos)
      << one.err;
  EXPECT_EQ(maps[0].size(), 150u + 3u * 2u);
  for (std::size_t k = 1; k < outcomes.size(); ++k) {
    EXPECT_EQ(outcomes[k].status, one.status);
    EXPECT_TRUE(outcomes[k].lines == one.lines) << "jobs run " << k;
    EXPECT_EQ(outcomes[k].err, one.err);
    EXPECT_TRUE(maps[k] == maps[0]) << "jobs run " << k;
  }
}

TEST_F(SimTest, JobsReadAMapTheBatchSavesWhenOneJobReadsIt) {
  // A second run over a folder of mazes and the maps of the first: a.wei is
  // read as a maze after a.maze's new map has replaced it.
  const fs::path maps = dir_ / "maps";
  fs::create_directories(maps);
  std::vector<std::string> rows = EmptyRows();
  rows[3][5] = '1';
  const std::string maze = Maze("maps/a.maze", rows);
  const std::string map = (maps / "a.wei").string();
  std::vector<Outcome> outcomes;
  std::vector<std::map<std::string, std::string>> files;
  for (const char* jobs : {"1", "2", "4"}) {
    test_support::WriteBytes(map, test_support::Fields(std::string(16, '1')) + "\r\n");
    outcomes.push_back(Run({"--jobs", jobs, "--weights-dir", maps.string(), maze, map}));
    files.push_back(Files(maps));
  }
  ASSERT_EQ(outcomes[0].lines.size(), 2u) << outcomes[0].err;
  EXPECT_EQ(outcomes[0].lines[1].find("\"maze\":[\"1111111111111111\""), std::string::npos)
      << "the earlier map was read";
  for (std::size_t k = 1; k < outcomes.size(); ++k) {
    EXPECT_EQ(outcomes[k].status, outcomes[0].status);
    EXPECT_TRUE(outcomes[k].lines == outcomes[0].lines) << "jobs run " << k;
    EXPECT_TRUE(files[k] == files[0]) << "jobs run " << k;
  }
}

// Runs the runner on `maze` with its standard output thrown away and returns
// the child's peak resident set in kilobytes, or -1 when it did not stop at
// the tick limit.
long PeakResidentKb(const std::string& maze, const std::string& max_ticks) {
  const test_support::ChildOutcome child =
      test_support::RunChild({KESTRUNE_SIM, "--max-ticks", max_ticks, maze});
  return child.status == 2 ? child.max_resident_kib : -1;
}

TEST_F(SimTest, LongWalledOffRunKeepsItsMemoryFlat) {
  std::vector<std::string> rows = EmptyRows();
  rows[2][12] = rows[4][12] = rows[3][11] = rows[3][13] = '1';
  const std::string maze = Maze("shut.maze", rows);
  // Seven times the steps: holding them would add about 2.5 MB of paths and
  // text; streamed, the peak stays where it was.
  const long shorter = PeakResidentKb(maze, "20000");
  const long longer = PeakResidentKb(maze, "140000");
  ASSERT_GT(shorter, 0);
  ASSERT_GT(longer, 0);
  EXPECT_LT(longer - shorter, 1024) << shorter << " KB, then " << longer << " KB";
}

TEST_F(SimTest, CheckSaysWhatTheReaderMadeOfEachFileAndRunsNothing) {
  const std::string fine = Maze("fine.maze", EmptyRows());
  // Line 2 has too few fields, line 3 a letter: the rows below move up.
  const std::string bad =
      Raw("bad.maze", test_support::Fields(std::string(16, '0')) + "\r\n0,1\r\nx\r\n");
  const std::string missing = (dir_ / "missing.maze").string();
  const Outcome out = Run({"--check", fine, bad, missing, fine});
  EXPECT_EQ(out.status, 1);
  ASSERT_EQ(out.lines.size(), 4u) << out.err;
  EXPECT_EQ(out.lines[0], fine + ": fine");
  EXPECT_EQ(out.lines[1].rfind(bad + ": line 2: csv::ifstream Conversion error at line no.:2", 0),
            0u)
      << out.lines[1];
  EXPECT_EQ(out.lines[2].rfind(bad + ": line 3: csv::ifstream Conversion error at line no.:3", 0),
            0u)
      << out.lines[2];
  EXPECT_NE(out.lines[2].find("token:x"), std::string::npos);
  EXPECT_EQ(out.lines[3], fine + ": fine");
  EXPECT_EQ(out.err, "kestrune-sim: cannot read " + missing + ": No such file or directory\n");

  const Outcome good = Run({fine, "--check", fine});
  EXPECT_EQ(good.status, 0);
  EXPECT_EQ(good.lines, (std::vector<std::string>{fine + ": fine", fine + ": fine"}));
}

TEST_F(SimTest, SummaryFollowsTheLastLineOnStandardError) {
  std::vector<std::string> wall = EmptyRows();
  for (std::size_t y = 0; y <= 12; ++y) wall[y][6] = '1';
  std::vector<std::string> shut = EmptyRows();
  shut[2][12] = shut[4][12] = shut[3][11] = shut[3][13] = '1';
  // The empty board takes 24 and 24 steps, the wall 44 and 24, both against
  // a shortest way of 24; the walled-off goal stops at the limit.
  const std::vector<std::string> mazes{Maze("empty.maze", EmptyRows()), Maze("wall.maze", wall),
                                       Maze("shut.maze", shut), (dir_ / "missing.maze").string()};
  std::vector<std::string> args{"--summary", "--max-ticks", "500"};
  args.insert(args.end(), mazes.begin(), mazes.end());
  const Outcome out = Run(args);
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.lines.size(), 3u);
  EXPECT_EQ(out.err, "kestrune-sim: cannot read " + mazes[3] +
                         ": No such file or directory\n"
                         "kestrune-sim: 4 mazes: 2 completed, 1 at the tick limit, 1 unreadable\n"
                         "                        mean   worst\n"
                         "pass 1 steps            34.0      44\n"
                         "pass 2 steps            24.0      24\n"
                         "pass 2 / shortest       1.00    1.00\n"
                         "set: 4 maze files in " +
                         dir_.string() +
                         ", 0 with bad lines\n"
                         "robot: the built-in robot\n"
                         "command: " +
                         KESTRUNE_SIM + " --summary --max-ticks 500 " + mazes[0] + " " + mazes[1] +
                         " " + mazes[2] + " " + mazes[3] + "\n");
  // Without it, nothing of the kind.
  EXPECT_EQ(Run({mazes[0]}).err, "");
}

TEST_F(SimTest, AMapThatReplacesAnotherOfTheSameNameIsSaid) {
  fs::create_directories(dir_ / "a");
  fs::create_directories(dir_ / "b");
  std::vector<std::string> rows = EmptyRows();
  rows[3][5] = '1';
  const std::string first = Maze("a/maze.maze", EmptyRows());
  const std::string second = Maze("b/maze.maze", rows);
  const std::string other = Maze("other.maze", EmptyRows());
  const std::string maps = (dir_ / "maps").string();
  for (const char* jobs : {"1", "3"}) {
    const Outcome out = Run({"--jobs", jobs, "--weights-dir", maps, first, other, second});
    EXPECT_EQ(out.status, 0) << jobs;
    EXPECT_EQ(out.err, "kestrune-sim: the map of " + second + " replaces that of " + first +
                           " in " + maps + "/maze.wei\n")
        << jobs;
  }
}

TEST_F(SimTest, GenerateWritesItsNamesWithThePrefixGiven) {
  const fs::path set = dir_ / "set";
  ASSERT_EQ(
      Run({"--generate", "2", "-o", set.string(), "--seed", "4", "--prefix", "class1-"}).status, 0);
  const std::map<std::string, std::string> files = Files(set);
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files.begin()->first, "class1-0001.maze");
  EXPECT_EQ(files.rbegin()->first, "class1-0002.maze");
  // The same mazes as without a prefix.
  ASSERT_EQ(Run({"--generate", "2", "-o", (dir_ / "plain").string(), "--seed", "4"}).status, 0);
  EXPECT_EQ(files.at("class1-0002.maze"), Files(dir_ / "plain").at("maze-0002.maze"));
}

TEST_F(SimTest, SlicesOfASetPutTogetherAreTheWholeSet) {
  // Each row: the whole set's size, then the slices, as first and count.
  const struct {
    std::uint32_t total;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> slices;
  } cases[] = {
      {25, {{1, 7}, {8, 13}, {21, 5}}},
      {25, {{1, 25}}},
      {12000, {{1, 2}, {9999, 3}, {11999, 2}}},  // five-digit names in every slice
  };
  int set = 0;
  for (const auto& c : cases) {
    ++set;
    const std::string name = std::to_string(set);
    const fs::path whole = dir_ / ("whole" + name);
    const fs::path parts = dir_ / ("parts" + name);
    const std::string total = std::to_string(c.total);
    std::uint32_t sliced = 0;
    for (const auto& [first, count] : c.slices) {
      const Outcome part =
          Run({"--generate", std::to_string(count), "--first", std::to_string(first), "--of", total,
               "--seed", "99", "--kind", "scatter", "-o", parts.string()});
      ASSERT_EQ(part.status, 0) << part.err;
      EXPECT_EQ(part.lines, std::vector<std::string>{"seed 99"});
      sliced += count;
    }
    if (sliced == c.total) {
      ASSERT_EQ(
          Run({"--generate", total, "--seed", "99", "--kind", "scatter", "-o", whole.string()})
              .status,
          0);
      EXPECT_TRUE(Files(parts) == Files(whole)) << c.total;
      continue;
    }
    // A set too large to write whole here: each slice's files are those of
    // the whole set, by name and by bytes.
    const std::map<std::string, std::string> files = Files(parts);
    EXPECT_EQ(files.size(), sliced);
    for (const auto& [first, count] : c.slices) {
      for (std::uint32_t number = first; number < first + count; ++number) {
        const std::string file = runner::MazeFileName(number, c.total);
        ASSERT_EQ(files.count(file), 1u) << file;
        csv::ofstream writer;
        files::WriteMaze(writer,
                         core::GenerateMaze(core::MazeKind::Scatter, runner::MazeSeed(99, number)));
        EXPECT_EQ(files.at(file), writer.contents()) << file;
      }
    }
  }
}

// What a batch of `mazes` writes to standard error when that is a
// pseudo-terminal (`terminal`) or a pipe, with standard output thrown away.
// Among the mazes is `fifo`, a named pipe the runner cannot read until the
// test writes a maze into it, 1.2 s after the start, so that the batch takes
// longer than the second after which progress is shown.
std::string StandardErrorOfASlowBatch(const std::vector<std::string>& mazes,
                                      const std::string& fifo, const std::string& maze,
                                      bool terminal) {
  int reader = -1;
  int writer = -1;
  if (terminal) {
    reader = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (reader < 0 || ::grantpt(reader) != 0 || ::unlockpt(reader) != 0) return "(no terminal)";
    writer = ::open(::ptsname(reader), O_RDWR | O_NOCTTY);
    termios raw{};
    if (writer < 0 || ::tcgetattr(writer, &raw) != 0) return "(no terminal)";
    ::cfmakeraw(&raw);  // no CR before each LF: the bytes as the runner wrote them
    ::tcsetattr(writer, TCSANOW, &raw);
  } else {
    int ends[2];
    if (::pipe(ends) != 0) return "(no pipe)";
    reader = ends[0];
    writer = ends[1];
  }
  std::vector<std::string> args{KESTRUNE_SIM, "--jobs", "1"};
  args.insert(args.end(), mazes.begin(), mazes.end());
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    if (null < 0 || ::dup2(null, 1) < 0 || ::dup2(writer, 2) < 0) ::_exit(120);
    ::close(reader);
    ::execv(argv[0], argv.data());
    ::_exit(122);
  }
  ::close(writer);
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  test_support::WriteBytes(fifo, maze);  // blocks until the runner opens it
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(n));
  ::close(reader);
  int status = 0;
  ::waitpid(child, &status, 0);
  return text;
}

TEST_F(SimTest, ProgressShowsOnATerminalAndNotThroughAPipe) {
  const std::string maze = test_support::ReadBytes(Maze("empty.maze", EmptyRows()));
  const std::string fifo = (dir_ / "slow.maze").string();
  const std::string missing = (dir_ / "missing.maze").string();
  const std::vector<std::string> mazes{(dir_ / "empty.maze").string(), fifo, missing,
                                       (dir_ / "empty.maze").string()};
  const std::string message =
      "kestrune-sim: cannot read " + missing + ": No such file or directory\n";

  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(StandardErrorOfASlowBatch(mazes, fifo, maze, false), message);

  // Drawn once the slow maze is done, wiped for the message and drawn again
  // at once, then wiped at the end: every line of it begins with '\r' and is
  // wiped by as many blanks.
  const std::string text = StandardErrorOfASlowBatch(mazes, fifo, maze, true);
  const std::size_t at = text.find(message);
  ASSERT_NE(at, std::string::npos) << text;
  for (const auto& [drawn, done] :
       {std::pair{text.substr(0, at), "2"}, std::pair{text.substr(at + message.size()), "3"}}) {
    SCOPED_TRACE(drawn);
    ASSERT_GE(drawn.size(), 3u);
    const std::size_t wipe = drawn.find('\r', 1);
    ASSERT_NE(wipe, std::string::npos);
    const std::string line = drawn.substr(1, wipe - 1);
    EXPECT_EQ(drawn, "\r" + line + "\r" + std::string(line.size(), ' ') + "\r");
    EXPECT_EQ(line.rfind(std::string("kestrune-sim: ") + done + " of 4 mazes, ", 0), 0u);
    EXPECT_NE(line.find(" a second, "), std::string::npos);
    EXPECT_EQ(line.substr(line.size() - 5), " left");
  }
}

}  // namespace
