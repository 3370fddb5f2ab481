// Tests of the run's record: its step log in memory and in its file, the
// outcome's words and the tallies of many records.
#include "runner/run_record.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using Steps = std::vector<std::pair<std::int32_t, core::Cell>>;

Steps Logged(const runner::StepLog& log) {
  Steps steps;
  log.ForEach([&](std::int32_t pass, core::Cell cell) { steps.emplace_back(pass, cell); });
  return steps;
}

TEST(StepLogTest, GivesBackEveryStepWhetherKeptOrInItsFile) {
  // Neighbours in each direction, a pass begun again at the start, a robot
  // far off the board and back, and coordinates past a byte's range.
  const Steps steps{{0, {0, 14}}, {0, {1, 14}},  {0, {1, 15}},     {0, {0, 15}},
                    {0, {0, 16}}, {0, {-1, 16}}, {0, {-70000, 5}}, {0, {3, 2000000}},
                    {1, {0, 14}}, {1, {0, 13}},  {1, {0, 13}},     {1, {-1, 13}}};
  for (const std::size_t kept : {std::size_t{0}, std::size_t{5}, steps.size(), std::size_t{1000}}) {
    SCOPED_TRACE(kept);
    runner::StepLog log(kept);
    for (const auto& [pass, cell] : steps) log.Add(pass, cell);
    EXPECT_EQ(log.Kept(), kept >= steps.size());
    EXPECT_EQ(Logged(log), steps);
    // Read twice, and added to after a read: the file goes on at its end.
    EXPECT_EQ(Logged(log), steps);
    log.Add(1, {-2, 13});
    Steps more = steps;
    more.emplace_back(1, core::Cell{-2, 13});
    EXPECT_EQ(Logged(log), more);
    log.Reset(kept);
    EXPECT_TRUE(Logged(log).empty());
  }
}

TEST(RunRecordTest, OutcomeTextGivesEachEndItsWords) {
  runner::RunRecord record;
  record.file = "a.maze";
  EXPECT_EQ(runner::OutcomeText(record), "cannot read a.maze");
  record.open_error = "a.maze: No such file or directory";
  EXPECT_EQ(runner::OutcomeText(record), "cannot read a.maze: No such file or directory");
  record.outcome = runner::Outcome::TickLimit;
  record.ticks = 1;
  EXPECT_EQ(runner::OutcomeText(record), "not completed: stopped after 1 tick");
  record.ticks = 10000;
  EXPECT_EQ(runner::OutcomeText(record), "not completed: stopped after 10000 ticks");
  record.outcome = runner::Outcome::RobotFault;
  record.fault = core::Fault{core::FaultKind::TimeLimit, "The robot did not answer.", {}};
  EXPECT_EQ(runner::OutcomeText(record), "robot error: The robot did not answer.");
  record.outcome = runner::Outcome::Completed;
  EXPECT_EQ(runner::OutcomeText(record), "completed");
}

TEST(RunRecordTest, StepsOverShortestRoundsToHundredths) {
  const struct {
    std::optional<std::uint64_t> steps;
    std::optional<std::uint64_t> shortest;
    const char* text;
  } cases[] = {
      {24, 24, "1.00"},
      {37, 24, "1.54"},  // 1.5417
      {1, 8, "0.13"},    // 0.125 rounds up
      {2, 3, "0.67"},
      {1999, 1000, "2.00"},  // the hundredths carry into the whole part
      {1000000000000000000, 3, "333333333333333333.33"},  // no overflow
      {5, 0, ""},                                         // no way of 0 steps
      {std::nullopt, 24, ""},
      {24, std::nullopt, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(runner::StepsOverShortest(c.steps, c.shortest), c.text);
}

TEST(RunRecordTest, FixedDecimalsRoundsHalvesUpAsTheRatiosDo) {
  const struct {
    double value;
    int decimals;
    const char* text;
  } cases[] = {
      {0.0, 1, "0.0"},    {1153.0 / 20.0, 1, "57.7"},  // 57.65, which printf would give as 57.6
      {0.125, 2, "0.13"},                              // as StepsOverShortest(1, 8)
      {2.999, 2, "3.00"},                              // the hundredths carry into the whole part
      {1e300, 1, ""},                                  // too large to print
  };
  for (const auto& c : cases) EXPECT_EQ(runner::FixedDecimals(c.value, c.decimals), c.text);
}

TEST(TallyTest, CountsOutcomesAndFaultKindsAndLeavesOutWhatARunLacks) {
  const auto run = [](runner::Outcome outcome, std::optional<std::uint64_t> pass1,
                      std::optional<std::uint64_t> pass2, std::optional<std::uint32_t> shortest) {
    runner::RunRecord record;
    record.file = std::to_string(pass1.value_or(0)) + ".maze";
    record.opened = outcome != runner::Outcome::Unreadable;
    record.outcome = outcome;
    record.pass1_ticks = pass1;
    record.pass2_ticks = pass2;
    record.shortest = shortest;
    return record;
  };
  runner::RunRecord obstacle = run(runner::Outcome::RobotFault, 30, {}, 20);
  obstacle.program = true;
  obstacle.fault = core::Fault{core::FaultKind::Obstacle, "onto an obstacle", core::Cell{1, 1}};
  runner::RunRecord unreadable = run(runner::Outcome::Unreadable, {}, {}, {});

  runner::Tally tally;
  for (const runner::RunRecord& record :
       {run(runner::Outcome::Completed, 24, 24, 24), run(runner::Outcome::Completed, 40, 36, 24),
        run(runner::Outcome::Completed, 50, 30, {}), run(runner::Outcome::TickLimit, {}, {}, 24),
        obstacle, unreadable}) {
    tally.Add(record);
  }
  EXPECT_EQ(tally.mazes, 6u);
  EXPECT_EQ(tally.completed, 3u);
  EXPECT_EQ(tally.tick_limit, 1u);
  EXPECT_EQ(tally.robot_faults, 1u);
  EXPECT_EQ(tally.unreadable, 1u);
  EXPECT_TRUE(tally.programs);
  ASSERT_GT(tally.faults_by_kind.size(), static_cast<std::size_t>(core::FaultKind::Obstacle));
  EXPECT_EQ(tally.faults_by_kind[static_cast<std::size_t>(core::FaultKind::Obstacle)], 1u);

  EXPECT_EQ(tally.pass1.count, 4u);  // the faulty run's pass 1 too
  EXPECT_DOUBLE_EQ(tally.pass1.Mean(), 36.0);
  ASSERT_TRUE(tally.pass1.worst);
  EXPECT_EQ(tally.pass1.worst->file, "50.maze");
  EXPECT_EQ(tally.pass2.count, 3u);
  // Over the shortest way: only the two mazes that have one, 1.00 and 1.50.
  EXPECT_EQ(tally.over_shortest.count, 2u);
  EXPECT_DOUBLE_EQ(tally.over_shortest.Mean(), 1.25);
  ASSERT_TRUE(tally.over_shortest.worst);
  EXPECT_EQ(tally.over_shortest.worst->steps, 36u);
  EXPECT_EQ(tally.over_shortest.worst->shortest, 24u);
}

}  // namespace
