// One run of one maze, as the runner keeps it: filled once, when the run
// ends, and read by every view of it (the JSON line, the picture, the
// report's row, the summary's tallies).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/drive.h"
#include "core/fault.h"
#include "core/model.h"
#include "files/maze_file.h"

namespace runner {

// A run whose two passes together take more steps than this keeps its
// steps in a file rather than in memory (StepLog).
inline constexpr std::size_t KEPT_PATH_STEPS = 16384;

// How a run ended, first of all: a file that could not be read did not run;
// a robot program's fault counts before the goal and the tick limit.
enum class Outcome {
  Unreadable,
  Completed,   // the second pass reached the goal
  TickLimit,   // the ticks ran out first
  RobotFault,  // the robot program failed
};

// The steps of both passes: in memory up to a bound, past it in a file
// without a name, a byte a step for a move to a neighbouring cell, so that
// a long run's steps take no memory and are read back the same.
class StepLog {
 public:
  explicit StepLog(std::size_t kept_steps = KEPT_PATH_STEPS) : kept_steps_(kept_steps) {}

  // Empty again, keeping `kept_steps` steps in memory from now on; the
  // memory it has stays for the next run.
  void Reset(std::size_t kept_steps);
  // The robot's cell after a move of `pass` (0 or 1). Throws
  // std::runtime_error when the file cannot be made.
  void Add(std::int32_t pass, core::Cell cell);
  // Every step in order, to `on_step`, from memory or from the file.
  // Throws std::runtime_error when the file could not be written or read.
  void ForEach(const core::StepSink& on_step) const;

  // Whether every step is in memory, in pass1 and pass2.
  bool Kept() const { return !file_; }
  const std::vector<core::Cell>& Pass1() const { return pass1_; }
  const std::vector<core::Cell>& Pass2() const { return pass2_; }
  // The bytes it holds in memory.
  std::size_t Bytes() const;

 private:
  void Spill(std::int32_t pass, core::Cell cell);

  std::size_t kept_steps_;
  std::vector<core::Cell> pass1_;
  std::vector<core::Cell> pass2_;
  // Past the bound: the file, and the last step written to it.
  std::shared_ptr<std::FILE> file_;
  std::int32_t last_pass_ = -1;
  core::Cell last_{};
};

struct RunRecord {
  std::string file;  // the maze as named on the command line
  // The file as read: opened false when it could not be read, and why.
  bool opened = false;
  std::string open_error;
  std::vector<files::LoadError> errors;   // bad lines, in file order
  std::optional<std::uint32_t> shortest;  // steps of a shortest way on the maze

  Outcome outcome = Outcome::Unreadable;
  // The state when the run ended; shared, as the views only read it, so
  // that a record copies cheaply. The batch lets go of it once nothing it
  // does with the record needs it (MazeSink).
  std::shared_ptr<core::Model> model = std::make_shared<core::Model>();
  std::uint64_t max_ticks = 0;  // the bound the run was driven with
  std::uint64_t ticks = 0;      // the ticks that moved the robot
  std::optional<std::uint64_t> pass1_ticks;
  std::optional<std::uint64_t> pass2_ticks;
  StepLog steps;

  // Driven by a robot program: what it did wrong, if it did (the JSON's
  // robot_error is its message), and its standard error, the last part kept
  // with the count of the bytes before it.
  bool program = false;
  std::optional<core::Fault> fault;
  std::string robot_log;
  std::uint64_t robot_log_left_out = 0;

  bool Completed() const { return outcome == Outcome::Completed; }
};

// The outcome in words, as the report's row and the picture's caption give
// it: "completed", "not completed: stopped after 3 ticks", "robot error:
// MESSAGE" or "cannot read MESSAGE".
std::string OutcomeText(const RunRecord& record);

// "1.00": `steps` over `shortest` to two decimals, rounded; empty when
// either is missing or the shortest is 0.
std::string StepsOverShortest(std::optional<std::uint64_t> steps,
                              std::optional<std::uint64_t> shortest);

// `value` (0 or more) to `decimals` places (1 or 2), halves rounded up as
// StepsOverShortest rounds them, without a locale's separators; empty when
// it is too large to print.
std::string FixedDecimals(double value, int decimals);

// The counts and figures of many runs, taken from their records one at a
// time: what the summary and the report both show.
class Tally {
 public:
  // The largest figure and the maze it came from.
  struct Worst {
    std::uint64_t steps = 0;
    std::uint64_t shortest = 1;
    std::string file;
  };
  // Steps over a divisor (1 for plain steps): their mean and the worst.
  struct Figures {
    std::size_t count = 0;
    double sum = 0.0;
    std::optional<Worst> worst;
    void Add(std::uint64_t steps, std::uint64_t over, const std::string& file);
    double Mean() const { return sum / static_cast<double>(count); }
    // The texts the summary and the page both print, so that they agree to
    // the last digit: the mean to `decimals` places, and the worst as its
    // steps or, for a `ratio` over the shortest way, as that ratio to
    // hundredths. Empty without figures.
    std::string MeanText(int decimals) const;
    std::string WorstText(bool ratio) const;
  };

  void Add(const RunRecord& record);

  std::size_t mazes = 0;
  std::size_t completed = 0;
  std::size_t tick_limit = 0;
  std::size_t robot_faults = 0;
  std::size_t unreadable = 0;
  bool programs = false;  // a robot program drove a run
  // The robot faults by kind, indexed by core::FaultKind.
  std::vector<std::size_t> faults_by_kind;
  Figures pass1;
  Figures pass2;
  // Pass 2 over the shortest way, leaving out the mazes without one.
  Figures over_shortest;
};

}  // namespace runner
