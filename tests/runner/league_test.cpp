// The league: its counts, the rank by the rule of its foot, the exact median
// in bounded memory, the one formatting of a figure, and its text table.
#include "runner/league.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using core::FaultKind;

runner::LeagueRun Completed(std::size_t robot, std::uint64_t pass1, std::uint64_t pass2,
                            std::uint32_t shortest) {
  return {.robot = robot,
          .completed = true,
          .pass1_steps = pass1,
          .pass2_steps = pass2,
          .shortest = shortest,
          .fault = std::nullopt};
}

runner::LeagueRun Failed(std::size_t robot, std::optional<FaultKind> fault,
                         std::optional<std::uint32_t> shortest = 24) {
  return {.robot = robot,
          .completed = false,
          .pass1_steps = std::nullopt,
          .pass2_steps = std::nullopt,
          .shortest = shortest,
          .fault = fault};
}

std::vector<runner::LeagueRobot> Robots(std::size_t count) {
  std::vector<runner::LeagueRobot> robots;
  for (std::size_t i = 0; i < count; ++i) {
    robots.push_back({"robot " + std::to_string(i), "./robot" + std::to_string(i)});
  }
  return robots;
}

std::string Printed(const std::optional<double>& figure) {
  return figure ? runner::FormatFigure(*figure, runner::RATIO_DECIMALS) : "none";
}

TEST(LeagueTest, FormatsAFigureAsItsDecimalValueRounds) {
  const struct {
    double value;
    int decimals;
    const char* text;
  } cases[] = {
      // Exact means whose double lies just below the half: printf rounds
      // them down, a person (and this) up.
      {1153.0 / 20, 1, "57.7"},
      {57.0 / 200, 2, "0.29"},
      {2.675, 2, "2.68"},
      {1.005, 2, "1.01"},
      // And just above it, where printf and this agree.
      {0.125, 2, "0.13"},
      {9.995, 2, "10.00"},  // the carry reaches a new digit
      {0.0, 2, "0.00"},
      {0.004, 2, "0.00"},
      {0.005, 2, "0.01"},
      {0.0004, 2, "0.00"},
      {123.4, 0, "123"},
      {2.0 / 3, 3, "0.667"},
      {1e20, 1, "100000000000000000000.0"},
      {-0.004, 2, "0.00"},
      {-1.25, 1, "-1.3"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(runner::FormatFigure(c.value, c.decimals), c.text) << c.value;
  }
  // The case the summary and the page used to disagree on.
  char printed[16];
  std::snprintf(printed, sizeof printed, "%.1f", 1153.0 / 20);
  EXPECT_STREQ(printed, "57.6");
}

TEST(LeagueTest, CountsEachRobotsRunsByHowTheyEnded) {
  runner::League league(Robots(2), 1000);
  league.Add(Completed(0, 30, 24, 24));
  league.Add(Failed(0, std::nullopt));                // the tick limit
  league.Add(Failed(0, std::nullopt, std::nullopt));  // no way: the tick limit, no figures
  for (const runner::FaultColumn& column : runner::FAULT_COLUMNS) {
    league.Add(Failed(1, column.kind));
  }
  league.Add(Failed(1, FaultKind::Protocol));
  const std::vector<runner::LeagueRow> rows = league.Rows();
  ASSERT_EQ(rows.size(), 2u);
  const runner::LeagueRow& first = rows[0].robot == 0 ? rows[0] : rows[1];
  const runner::LeagueRow& second = rows[0].robot == 0 ? rows[1] : rows[0];
  EXPECT_EQ(first.mazes, 3u);
  EXPECT_EQ(first.completed, 1u);
  EXPECT_EQ(first.tick_limit, 2u);
  EXPECT_EQ(first.with_way, 2u);
  EXPECT_EQ(first.faults, (std::array<std::uint64_t, runner::FAULT_KINDS>{}));
  EXPECT_EQ(second.mazes, runner::FAULT_KINDS + 1);
  EXPECT_EQ(second.completed, 0u);
  EXPECT_EQ(second.tick_limit, 0u);
  for (std::size_t i = 0; i < runner::FAULT_KINDS; ++i) {
    EXPECT_EQ(second.faults[i], runner::FAULT_COLUMNS[i].kind == FaultKind::Protocol ? 2u : 1u)
        << runner::FAULT_COLUMNS[i].words;
  }
  // A pass that did not reach the goal counts as the tick limit: (30 + 1000)
  // / 24 / 2 and (24 + 1000) / 24 / 2.
  EXPECT_EQ(Printed(first.pass1.mean), "21.46");
  EXPECT_EQ(Printed(first.pass2.mean), "21.33");
  EXPECT_EQ(Printed(first.pass1.median), "1.25");
  EXPECT_EQ(Printed(first.pass2.median), "1.00");
}

TEST(LeagueTest, AFirstPassThatReachedTheGoalCountsWhenTheSecondDidNot) {
  runner::League league(Robots(1), 240);
  runner::LeagueRun run = Failed(0, FaultKind::Obstacle);
  run.pass1_steps = 48;
  league.Add(run);
  const runner::LeagueRow row = league.Rows().at(0);
  EXPECT_EQ(Printed(row.pass1.mean), "2.00");
  EXPECT_EQ(Printed(row.pass2.mean), "10.00");
}

TEST(LeagueTest, RanksByTheRuleOfItsFootCountingFailures) {
  // Robot 0 fails one maze of four and is twice as good on the others;
  // robot 1 completes all four. Which ranks first is the tick limit's to say.
  const auto league_with = [](std::uint64_t max_ticks) {
    runner::League league(Robots(3), max_ticks);
    for (int maze = 0; maze < 3; ++maze) {
      league.Add(Completed(0, 24, 24, 24));
      league.Add(Completed(1, 48, 48, 24));
    }
    league.Add(Failed(0, FaultKind::TimeLimit));
    league.Add(Completed(1, 48, 48, 24));
    // Robot 2 ran only mazes without a way: no figures, ranked last.
    league.Add(Failed(2, std::nullopt, std::nullopt));
    return league.Rows();
  };
  const struct {
    std::uint64_t max_ticks;
    std::vector<std::size_t> order;
    const char* pass2_means[2];  // of robot 0 and 1
  } cases[] = {
      // (3 + 1000 / 24) / 4: the failure costs robot 0 its lead.
      {1000, {1, 0, 2}, {"11.17", "2.00"}},
      // (3 + 60 / 24) / 4: a tick limit so low that the failure costs less.
      {60, {0, 1, 2}, {"1.38", "2.00"}},
  };
  for (const auto& c : cases) {
    const std::vector<runner::LeagueRow> rows = league_with(c.max_ticks);
    std::vector<std::size_t> order;
    for (const runner::LeagueRow& row : rows) {
      order.push_back(row.robot);
      EXPECT_EQ(row.rank, order.size()) << c.max_ticks;
      if (row.robot < 2) {
        EXPECT_EQ(Printed(row.pass2.mean), c.pass2_means[row.robot]);
      }
    }
    EXPECT_EQ(order, c.order) << c.max_ticks;
    EXPECT_FALSE(rows.back().pass2.mean.has_value());
    // The median keeps to a typical maze, failure or not.
    const runner::LeagueRow& robot0 = rows[0].robot == 0 ? rows[0] : rows[1];
    EXPECT_EQ(Printed(robot0.pass2.median), "1.00");
  }
}

TEST(LeagueTest, RobotsOfEqualFiguresShareARankInTheirOrder) {
  runner::League league(Robots(4), 1000);
  for (const std::size_t robot : {0u, 1u, 2u}) league.Add(Completed(robot, 30, 30, 24));
  league.Add(Completed(3, 24, 24, 24));
  // Robot 2's pass 1 breaks its tie with robot 0 and 1.
  league.Add(Completed(2, 30, 24, 24));
  league.Add(Completed(0, 24, 24, 24));
  league.Add(Completed(1, 24, 24, 24));
  std::vector<std::pair<std::size_t, std::size_t>> ranks;
  for (const runner::LeagueRow& row : league.Rows()) ranks.emplace_back(row.robot, row.rank);
  EXPECT_EQ(ranks,
            (std::vector<std::pair<std::size_t, std::size_t>>{{3, 1}, {0, 2}, {1, 2}, {2, 4}}));
}

TEST(LeagueTest, GivesTheExactMedianFromItsHistogram) {
  // The lower middle of an even count: 1.005, rounded up, where the middle
  // of the two middle figures would give 1.25.
  runner::League even(Robots(1), 1000);
  for (const std::uint64_t steps : {200u, 201u, 300u, 400u})
    even.Add(Completed(0, steps, steps, 200));
  EXPECT_EQ(Printed(even.Rows().at(0).pass2.median), "1.01");

  // Many runs in hundredths against every figure sorted: the same median,
  // and the same mean as summing the figures one by one.
  std::mt19937 random(26);
  runner::League league(Robots(1), 5000);
  std::vector<double> figures;
  double sum = 0;
  for (int run = 0; run < 2001; ++run) {
    const auto shortest = static_cast<std::uint32_t>(24 + random() % 200);
    const std::uint64_t steps = shortest + random() % (3 * shortest);
    league.Add(Completed(0, steps, steps, shortest));
    figures.push_back(static_cast<double>(steps) / shortest);
    sum += figures.back();
  }
  std::sort(figures.begin(), figures.end());
  const runner::LeagueRow row = league.Rows().at(0);
  EXPECT_EQ(Printed(row.pass2.median), runner::FormatFigure(figures[1000], 2));
  EXPECT_EQ(Printed(row.pass2.mean), runner::FormatFigure(sum / 2001, 2));
}

TEST(LeagueTest, GivesTheSameRowsForRunsInAnyOrder) {
  std::vector<runner::LeagueRun> runs;
  std::mt19937 random(7);
  for (int maze = 0; maze < 300; ++maze) {
    const auto shortest = static_cast<std::uint32_t>(24 + random() % 100);
    for (std::size_t robot = 0; robot < 3; ++robot) {
      const std::uint64_t pass1 = shortest + random() % 500;
      if (random() % 10 == 0) {
        runs.push_back(Failed(robot, FaultKind::Ended, shortest));
      } else {
        runs.push_back(Completed(robot, pass1, shortest + random() % 50, shortest));
      }
    }
  }
  runner::League in_order(Robots(3), 10000);
  for (const runner::LeagueRun& run : runs) in_order.Add(run);
  std::shuffle(runs.begin(), runs.end(), random);
  runner::League shuffled(Robots(3), 10000);
  for (const runner::LeagueRun& run : runs) shuffled.Add(run);
  EXPECT_EQ(in_order.Rows(), shuffled.Rows());
}

TEST(LeagueTest, RefusesARunItCannotCount) {
  runner::League league(Robots(2), 1000);
  EXPECT_THROW(league.Add(Completed(2, 24, 24, 24)), std::out_of_range);
  EXPECT_THROW(league.Add(Completed(0, 24, 24, 0)), std::invalid_argument);
  EXPECT_THROW(league.Add(Completed(0, 300, 300, 256)), std::invalid_argument);
  EXPECT_EQ(league.Rows().at(0).mazes, 0u);
}

TEST(LeagueTest, WritesTheTableWithItsRuleUnderIt) {
  runner::League league({{"Wall follower", "python3 wall_follower.py"}, {"built-in", ""}}, 100);
  league.Add(Completed(0, 30, 26, 24));
  league.Add(Failed(0, FaultKind::OffBoard, 20));
  league.Add(Completed(1, 24, 24, 24));
  league.Add(Completed(1, 26, 20, 20));
  EXPECT_EQ(runner::LeagueText(league),
            "League of 2 robots over 2 mazes\n"
            "rank  robot          mazes  completed  obstacle  off board  time  protocol  ended  "
            "no start  tick limit  pass 1 mean  median  pass 2 mean  median  command\n"
            "   1  built-in           2          2         0          0     0         0      0  "
            "       0           0         1.15    1.00         1.00    1.00  -\n"
            "   2  Wall follower      2          1         0          1     0         0      0  "
            "       0           0         3.13    1.25         3.04    1.08  python3 "
            "wall_follower.py\n"
            // The foot in lines for a terminal.
            "Faults: off board, a move off the board; time, no answer within the time\n"
            "limit; ended, the program ended or crashed; no start, it could not be started.\n"
            "The means and medians are of each pass's steps over the shortest way.\n"
            "Ranked by the mean of pass 2's steps over the shortest way, then by that of\n"
            "pass 1, over every maze with a way; a pass that did not reach the goal counts\n"
            "as 100 steps, the tick limit. A median is the lower middle figure of an even\n"
            "count.\n");
}

}  // namespace
