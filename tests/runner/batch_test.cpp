// The batch of several robots: each robot's folder for its outputs, and the
// lines of every maze with every robot in their order whatever the jobs.
#include "runner/batch.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/runner/json.h"
#include "tests/support/maze_text.h"
#include "tests/support/temp_dir.h"

namespace {

std::vector<runner::BatchRobot> Named(const std::vector<std::string>& names) {
  std::vector<runner::BatchRobot> robots;
  for (const std::string& name : names)
    robots.push_back({.name = name, .command = {}, .program = {}});
  return robots;
}

TEST(BatchTest, RobotFoldersAreSafeAndDistinct) {
  const struct {
    const char* what;
    std::vector<std::string> names;
    std::vector<std::string> folders;
  } cases[] = {
      {"plain names stay", {"alice", "built-in", "bob_2.1"}, {"alice", "built-in", "bob_2.1"}},
      {"a slash, a blank and other bytes become _",
       {"alice/robot.py", "Wall follower", "r\xC3\xA9my"},
       {"alice_robot.py", "Wall_follower", "r__my"}},
      {"no hidden folder, no way out of DIR", {".", "..", ".hidden"}, {"_.", "_..", "_.hidden"}},
      {"a form taken earlier is numbered",
       {"a/b", "a_b", "a b", "a_b-2"},
       {"a_b", "a_b-2", "a_b-3", "a_b-2-2"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(runner::RobotFolders(Named(c.names)), c.folders) << c.what;
  }
}

TEST(BatchTest, EveryMazeRunsWithEveryRobotInTheirOrderWhateverTheJobs) {
  test_support::TempDir temp;
  runner::BatchOptions options;
  options.max_ticks = 100;
  for (const char* name : {"a.maze", "b.maze", "c.maze"}) {
    options.mazes.push_back(temp / name);
    test_support::WriteBytes(options.mazes.back(),
                             test_support::MazeBytes(test_support::Uniform('0')));
  }
  options.robots = Named({"first", "second"});
  const auto run = [&](unsigned jobs) {
    options.jobs = jobs;
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(runner::RunBatch(options, out, err), runner::EXIT_COMPLETED) << err.str();
    return out.str();
  };
  const std::string one = run(1);
  EXPECT_EQ(run(4), one);
  std::istringstream lines(one);
  std::vector<std::pair<std::string, std::string>> order;
  for (std::string line; std::getline(lines, line);) {
    const testjson::Value value = testjson::Parser(line).ParseDocument();
    EXPECT_TRUE(value["robot_error"].is_null()) << line;
    order.emplace_back(value["file"].string(), value["robot_name"].string());
  }
  const std::vector<std::pair<std::string, std::string>> expected = {
      {options.mazes[0], "first"},  {options.mazes[0], "second"}, {options.mazes[1], "first"},
      {options.mazes[1], "second"}, {options.mazes[2], "first"},  {options.mazes[2], "second"}};
  EXPECT_EQ(order, expected);
}

}  // namespace
