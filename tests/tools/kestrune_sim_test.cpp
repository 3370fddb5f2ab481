// Runs the kestrune-sim executable on maze files and checks its JSON lines
// and exit status.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kestrune/version.h"
#include "tests/tools/json.h"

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
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("kestrune-sim-test-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Writes rows (row 0 first) of '0'/'1' as a CRLF .maze file.
  std::string Maze(const std::string& name, const std::vector<std::string>& rows) {
    std::string text;
    for (const std::string& row : rows) {
      for (std::size_t x = 0; x < row.size(); ++x) {
        if (x != 0) text += ',';
        text += row[x];
      }
      text += "\r\n";
    }
    return Raw(name, text);
  }
  std::string Raw(const std::string& name, const std::string& text) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

  Outcome Run(const std::vector<std::string>& args) {
    std::string command = Quote(KESTRUNE_SIM);
    for (const std::string& a : args) command += " " + Quote(a);
    command += " 2>" + Quote((dir_ / "stderr").string());
    Outcome out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    std::string text;
    std::array<char, 4096> buffer{};
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) text.append(buffer.data(), n);
    const int raw = ::pclose(pipe);
    out.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) out.lines.push_back(line);
    std::ifstream err(dir_ / "stderr");
    out.err.assign(std::istreambuf_iterator<char>(err), {});
    return out;
  }

  static std::vector<std::string> EmptyRows() { return std::vector<std::string>(16, std::string(16, '0')); }

  fs::path dir_;
};

testjson::Value Parse(const std::string& line, std::vector<std::string>* keys = nullptr) {
  testjson::Parser parser(line);
  testjson::Value v = parser.ParseDocument();
  if (keys != nullptr) *keys = parser.top_level_keys;
  return v;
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
                                             "pass1_path", "pass2_path"}));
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

  // Up column 0 to row 3, then right along row 3: the same in both passes.
  for (const char* pass : {"pass1_path", "pass2_path"}) {
    const auto& path = run[pass].array();
    ASSERT_EQ(path.size(), 24u) << pass;
    for (std::int64_t i = 0; i < 12; ++i) EXPECT_EQ(CellOf(path[static_cast<std::size_t>(i)]), Cell(0, 14 - i));
    for (std::int64_t i = 12; i < 24; ++i) EXPECT_EQ(CellOf(path[static_cast<std::size_t>(i)]), Cell(i - 11, 3));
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
  const Outcome out = Run({"--max-ticks", "300", Maze("shut.maze", rows), Maze("empty.maze", EmptyRows())});
  EXPECT_EQ(out.status, 2) << out.err;
  ASSERT_EQ(out.lines.size(), 2u);
  const testjson::Value shut = Parse(out.lines[0]);
  EXPECT_FALSE(shut["completed"].boolean());
  EXPECT_EQ(shut["ticks"].integer(), 300);
  EXPECT_TRUE(shut["pass1_ticks"].is_null());
  EXPECT_TRUE(shut["pass2_ticks"].is_null());
  EXPECT_EQ(shut["pass1_path"].array().size(), 300u);
  EXPECT_TRUE(shut["pass2_path"].array().empty());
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
  EXPECT_NE(errors[0]["message"].string().find("Conversion error at line no.:2"), std::string::npos);
  EXPECT_NE(errors[1]["message"].string().find("token:x"), std::string::npos);
  EXPECT_EQ(run["maze"][0].string(), "1000000000000000");
  EXPECT_EQ(run["maze"][1].string(), "0010000000000000");
}

TEST_F(SimTest, UnreadableFileIsReportedAndTheOthersStillRun) {
  const std::string missing = (dir_ / "missing.maze").string();
  const Outcome out = Run({missing, Maze("empty.maze", EmptyRows())});
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.lines.size(), 1u);
  EXPECT_NE(out.err.find(missing), std::string::npos) << out.err;
  EXPECT_NE(out.err.find("No such file"), std::string::npos) << out.err;
}

TEST_F(SimTest, WeightsDirReceivesTheFinalMapOfEachMaze) {
  const fs::path weights = dir_ / "weights";
  fs::create_directories(weights);
  const Outcome out = Run({"--weights-dir", weights.string(), Maze("empty.maze", EmptyRows())});
  ASSERT_EQ(out.status, 0) << out.err;
  std::ifstream in(weights / "empty.wei", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  ASSERT_EQ(text.size(), 784u);
  EXPECT_EQ(text.substr(0, 49), "0F|0E|0D|0C|0B|0A|09|08|07|06|05|04|03|04|05|06\r\n");
}

// Each row: the arguments, the exit status, a text the output must hold.
TEST_F(SimTest, CommandLineAnswersAsUsersExpect) {
  const struct {
    std::vector<std::string> args;
    int status;
    const char* text;
  } cases[] = {
      {{"--help"}, 0, "Usage: kestrune-sim"},       // help on standard output
      {{"--version"}, 0, kestrune::VERSION},        // version on standard output
      {{}, 1, "no maze file given"},                // nothing to run
      {{"--max-ticks", "ten", "a.maze"}, 1, "whole number"},
      {{"--max-ticks"}, 1, "needs a value"},
      {{"--frobnicate", "a.maze"}, 1, "unknown option"},
      {{"--weights-dir", "/nonexistent/folder", "a.maze"}, 1, "not a folder"},
  };
  for (const auto& c : cases) {
    const Outcome out = Run(c.args);
    std::string all = out.err;
    for (const std::string& line : out.lines) all += line + "\n";
    EXPECT_EQ(out.status, c.status) << all;
    EXPECT_NE(all.find(c.text), std::string::npos) << all;
  }
}

}  // namespace
