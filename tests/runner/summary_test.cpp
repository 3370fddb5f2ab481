// The summary: one robot's table with the page's figures, several robots'
// league, what was run, and the command line as a shell takes it back.
#include "runner/summary.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

runner::RunRecord Completed(const std::string& file, std::uint64_t pass1, std::size_t robot = 0) {
  runner::RunRecord record;
  record.file = file;
  record.opened = true;
  record.outcome = runner::Outcome::Completed;
  record.pass1_ticks = pass1;
  record.pass2_ticks = 24;
  record.shortest = 24;
  record.robot = robot;
  return record;
}

std::string Written(const runner::Summary& summary) {
  std::ostringstream out;
  summary.Write(out);
  return out.str();
}

TEST(SummaryTest, OneRobotsMeansAreThePagesFigures) {
  runner::Summary summary({}, 10000, "kestrune-sim --summary set/*.maze");
  // 1153 steps over 20 mazes: 57.65, which printf's "%.1f" gives as 57.6.
  for (int i = 0; i < 20; ++i) {
    summary.Take(Completed("set/" + std::to_string(i) + ".maze", i < 13 ? 58 : 57));
  }
  const std::string text = Written(summary);
  EXPECT_NE(text.find("pass 1 steps            57.7      58\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nset: 20 maze files in set, 0 with bad lines\n"
                      "robot: the built-in robot\n"
                      "command: kestrune-sim --summary set/*.maze\n"),
            std::string::npos)
      << text;
}

TEST(SummaryTest, SeveralRobotsGiveTheirLeagueAndEachFileCountsOnce) {
  const std::vector<runner::BatchRobot> robots = {
      {.name = "alice", .command = "./alice/robot", .program = {}},
      {.name = "built-in", .command = {}, .program = {}}};
  runner::Summary summary(robots, 1000, "kestrune-sim --class class.txt --built-in a/x.maze");
  runner::League league({{"alice", "./alice/robot"}, {"built-in", ""}}, 1000);
  std::vector<runner::RunRecord> records;
  for (std::size_t robot = 0; robot < 2; ++robot) {
    runner::RunRecord record = Completed("a/x.maze", 30 + robot, robot);
    record.errors.push_back({3, "a bad line"});
    records.push_back(record);
  }
  for (std::size_t robot = 0; robot < 2; ++robot) {
    runner::RunRecord failed;  // a file that could not be read: no run
    failed.file = "b/gone.maze";
    failed.robot = robot;
    records.push_back(failed);
  }
  for (const runner::RunRecord& record : records) {
    summary.Take(record);
    if (record.opened) league.Add(runner::LeagueRunOf(record));
  }
  EXPECT_EQ(Written(summary), runner::LeagueText(league) +
                                  "set: 2 maze files from 2 folders, 1 with bad lines\n"
                                  "command: kestrune-sim --class class.txt --built-in a/x.maze\n");
  EXPECT_NE(runner::LeagueText(league).find(" over 1 maze\n"), std::string::npos);
}

TEST(SummaryTest, ShellLineQuotesWhatAShellWouldRead) {
  const struct {
    std::vector<std::string> words;
    std::string line;
  } cases[] = {
      {{"kestrune-sim", "--jobs=4", "set/a.maze"}, "kestrune-sim --jobs=4 set/a.maze"},
      {{"--robot", "python3 alice/robot.py"}, "--robot 'python3 alice/robot.py'"},
      {{"it's", ""}, "'it'\\''s' ''"},                         // a quote inside, an empty word
      {{"*.maze", "$HOME", "a;b"}, "'*.maze' '$HOME' 'a;b'"},  // globs, variables, separators
  };
  for (const auto& c : cases) EXPECT_EQ(runner::ShellLine(c.words), c.line);
}

}  // namespace
