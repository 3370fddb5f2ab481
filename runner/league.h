// The league: every robot of a run over one set of mazes, side by side, its
// figures kept in bounded memory as the runs come in, in any order.
//
// The rule. A robot's figures are its steps over the shortest way, for pass
// 1 and for pass 2, over every maze with a way; a pass that did not reach the
// goal (a fault, or the tick limit) counts as max_ticks steps, the most any
// run may take, over that maze's shortest way. Robots are ranked by the mean
// of pass 2, then by that of pass 1, the smaller first.
//
// Why that rule: a mean over the completed mazes alone rewards giving up, as
// a robot that fails the hard mazes looks better than one that solves them
// slowly. Counting a failure as the tick limit keeps every maze in every
// mean, puts a failure behind any finished pass on its maze whatever the
// robot, and makes the rank the printed mean, which a teacher can check
// from the table; the median beside it shows how the robot does on a
// typical maze, a few failures notwithstanding. The figures depend on
// --max-ticks, which the foot therefore names.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/fault.h"
#include "core/model.h"

namespace runner {

// A figure as every output prints it: `value` (finite) to `decimals` places
// (0 to 9), a half rounded away from zero, without a locale's separators.
// The value is first read to 15 significant digits, which is all a double
// holds for certain, so that a mean such as 1153 / 20 prints as its exact
// 57.65 rounds, 57.7, where printf's "%.1f" rounds the double just below
// it, 57.6.
std::string FormatFigure(double value, int decimals);

// Steps over the shortest way are printed to hundredths.
inline constexpr int RATIO_DECIMALS = 2;

// The faults of the table, in its order, with their words.
struct FaultColumn {
  core::FaultKind kind;
  std::string_view words;
};
inline constexpr FaultColumn FAULT_COLUMNS[] = {
    {core::FaultKind::Obstacle, "obstacle"},      {core::FaultKind::OffBoard, "off the board"},
    {core::FaultKind::TimeLimit, "time limit"},   {core::FaultKind::Protocol, "protocol"},
    {core::FaultKind::Ended, "ended or crashed"}, {core::FaultKind::NotStartable, "not startable"},
};
inline constexpr std::size_t FAULT_KINDS = std::size(FAULT_COLUMNS);
// The column of FAULT_COLUMNS for `kind`.
std::size_t FaultColumnOf(core::FaultKind kind);
std::string_view FaultWords(core::FaultKind kind);

// What the league takes of one robot's run on one maze.
struct LeagueRun {
  std::size_t robot = 0;  // into the league's robots
  bool completed = false;
  std::optional<std::uint64_t> pass1_steps;  // when pass 1 reached the goal
  std::optional<std::uint64_t> pass2_steps;  // when pass 2 did
  std::optional<std::uint32_t> shortest;     // none: the maze has no way
  std::optional<core::FaultKind> fault;
};

struct LeagueRobot {
  std::string name;
  std::string command;  // empty for the built-in robot
};

// A pass's steps over the shortest way, over every maze with a way; none
// when the robot ran no maze with a way. The median is the lower middle
// figure of an even count, so that it is always one of the figures.
struct PassFigures {
  std::optional<double> mean;
  std::optional<double> median;  // exact to RATIO_DECIMALS
  friend bool operator==(const PassFigures&, const PassFigures&) = default;
};

struct LeagueRow {
  std::size_t robot = 0;  // into the league's robots
  std::size_t rank = 0;   // from 1; equal figures share a rank
  std::uint64_t mazes = 0;
  std::uint64_t completed = 0;
  std::array<std::uint64_t, FAULT_KINDS> faults{};  // by FAULT_COLUMNS
  std::uint64_t tick_limit = 0;                     // neither completed nor faulted
  std::uint64_t with_way = 0;                       // the mazes the figures are over
  PassFigures pass1;
  PassFigures pass2;
  friend bool operator==(const LeagueRow&, const LeagueRow&) = default;
};

class League {
 public:
  // `max_ticks` is the bound every run was driven with.
  League(std::vector<LeagueRobot> robots, std::uint64_t max_ticks);

  // Throws std::out_of_range for a robot the league does not have, and
  // std::invalid_argument for a shortest way no board holds.
  void Add(const LeagueRun& run);

  // A row per robot, by rank, robots of one rank in their order; the same
  // rows for the same runs in whatever order they were added.
  std::vector<LeagueRow> Rows() const;

  const std::vector<LeagueRobot>& Robots() const { return robots_; }
  std::uint64_t MaxTicks() const { return max_ticks_; }

 private:
  // The longest shortest way: a path visits each cell once at most.
  static constexpr std::size_t MAX_SHORTEST = core::GRID_SIZE * core::GRID_SIZE - 1;

  // An exact sum of steps, wider than the steps themselves.
  struct Sum {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    void Add(std::uint64_t value);
  };
  // One pass's figures: the steps summed for each length of the shortest
  // way, which gives the mean exactly in any order of the runs, and a count
  // of every figure in hundredths for the median.
  struct Pass {
    std::array<Sum, MAX_SHORTEST + 1> steps_by_shortest{};
    std::map<std::uint64_t, std::uint64_t> hundredths;
    void Add(std::uint64_t steps, std::uint32_t shortest);
    PassFigures Figures(std::uint64_t count) const;
  };
  struct Tally {
    LeagueRow row;
    Pass pass1;
    Pass pass2;
  };

  std::vector<LeagueRobot> robots_;
  std::uint64_t max_ticks_;
  std::vector<Tally> tallies_;
};

// The table's foot: the rule of the rank with the tick limit it counts, and
// what the medians are.
std::string LeagueRule(std::uint64_t max_ticks);

// The league as a fixed-width text table for standard error: a line naming
// the robots and the mazes, the heading, a row per robot by rank with its
// command last, and the foot.
std::string LeagueText(const League& league);

}  // namespace runner
