// kestrune-sim --new-robot: each template is printed as its file holds it,
// builds without a warning, and completes a few mazes under the runner, its
// second pass no longer than its first; an unknown language is refused.
#include "runner/robot_templates.h"

#include <gtest/gtest.h>

#include <cstdlib>  // unsetenv
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/maze_generator.h"
#include "core/model.h"
#include "csv/ofstream.h"
#include "files/maze_file.h"
#include "tests/runner/json.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

test_support::CapturedOutcome Sim(std::vector<std::string> args) {
  args.insert(args.begin(), KESTRUNE_SIM);
  return test_support::RunCaptured(args);
}

struct Language {
  const char* name;
  const char* file;                  // its file under examples/robots/templates/
  std::vector<std::string> compile;  // the build, with SOURCE and ROBOT for the files; empty: none
  const char* command;               // the runner's --robot, with ROBOT for the program
};

void PrintTo(const Language& language, std::ostream* out) { *out << language.name; }

std::string Replaced(std::string text, const std::string& word, const std::string& by) {
  for (std::size_t at = text.find(word); at != std::string::npos;
       at = text.find(word, at + by.size()))
    text.replace(at, word.size(), by);
  return text;
}

class RobotTemplatesTest : public ::testing::TestWithParam<Language> {
 protected:
  // A Python that flushes every write on its own would hide a template that
  // forgot to; the runner's robots inherit this environment.
  void SetUp() override { ::unsetenv("PYTHONUNBUFFERED"); }

  // A maze of each kind the runner makes, and the empty board.
  std::vector<std::string> Mazes() {
    std::vector<core::Grid> grids = {core::GenerateMaze(core::MazeKind::Corridors, 7),
                                     core::GenerateMaze(core::MazeKind::Corridors, 8),
                                     core::GenerateMaze(core::MazeKind::Scatter, 9, 0.35)};
    grids.emplace_back().fill(core::CELL_OPEN);
    std::vector<std::string> paths;
    for (const core::Grid& grid : grids) {
      csv::ofstream writer;
      files::WriteMaze(writer, grid);
      paths.push_back(temp_ / ("maze-" + std::to_string(paths.size() + 1) + ".maze"));
      test_support::WriteBytes(paths.back(), writer.contents());
    }
    return paths;
  }

  test_support::TempDir temp_;
};

TEST_P(RobotTemplatesTest, IsPrintedAsItsFileBuildsAndCompletesMazes) {
  const Language& language = GetParam();
  const test_support::CapturedOutcome printed = Sim({"--new-robot", language.name});
  ASSERT_EQ(printed.status, 0) << printed.err;
  EXPECT_EQ(printed.out,
            test_support::ReadBytes(std::string(KESTRUNE_TEMPLATES "/") + language.file));

  const std::string source = temp_ / language.file;
  const std::string program = temp_ / "robot";
  test_support::WriteBytes(source, printed.out);
  if (!language.compile.empty()) {
    std::vector<std::string> compile;
    for (const std::string& word : language.compile)
      compile.push_back(Replaced(Replaced(word, "SOURCE", source), "ROBOT", program));
    const test_support::CapturedOutcome built = test_support::RunCaptured(compile);
    ASSERT_EQ(built.status, 0) << built.err;
    EXPECT_EQ(built.err, "");
  }

  std::vector<std::string> args = {
      "--robot", Replaced(language.command, "ROBOT", language.compile.empty() ? source : program)};
  const std::vector<std::string> mazes = Mazes();
  args.insert(args.end(), mazes.begin(), mazes.end());
  const test_support::CapturedOutcome run = Sim(args);
  EXPECT_EQ(run.status, 0) << run.err;
  std::istringstream lines(run.out);
  std::size_t count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    const testjson::Value result = testjson::Parser(line).ParseDocument();
    SCOPED_TRACE(result["file"].string());
    EXPECT_TRUE(result["completed"].boolean());
    EXPECT_TRUE(result["robot_error"].is_null());
    // The second pass walks the way the first found, not a new search.
    EXPECT_LE(result["pass2_ticks"].number(), result["pass1_ticks"].number());
  }
  EXPECT_EQ(count, mazes.size()) << run.err;
}

INSTANTIATE_TEST_SUITE_P(EachLanguage, RobotTemplatesTest,
                         ::testing::Values(Language{"python", "robot.py", {}, "python3 ROBOT"},
                                           Language{"c",
                                                    "robot.c",
                                                    {KESTRUNE_C_COMPILER, "-O2", "-Wall", "-Wextra",
                                                     "-o", "ROBOT", "SOURCE"},
                                                    "ROBOT"},
                                           Language{"cpp",
                                                    "robot.cpp",
                                                    {KESTRUNE_CXX_COMPILER, "-std=c++17", "-O2",
                                                     "-Wall", "-Wextra", "-o", "ROBOT", "SOURCE"},
                                                    "ROBOT"}),
                         [](const ::testing::TestParamInfo<Language>& each) {
                           return std::string(each.param.name);
                         });

TEST(RobotTemplates, EveryTemplateIsOffered) {
  std::string names;
  for (const auto& [language, text] : runner::RobotTemplates()) {
    names += language + " ";
    EXPECT_FALSE(text.empty()) << language;
  }
  EXPECT_EQ(names, "python c cpp ");
}

TEST(RobotTemplates, AnUnknownLanguageIsRefusedWithTheOnesThereAre) {
  const test_support::CapturedOutcome outcome = Sim({"--new-robot", "basic"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, "");
  EXPECT_NE(outcome.err.find("--new-robot is python, c or cpp, not 'basic'"), std::string::npos)
      << outcome.err;
}

}  // namespace
