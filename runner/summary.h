// --summary: a short table of a batch's runs, for a person to read at a
// glance after the JSON lines, and with several robots their league.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "runner/batch.h"
#include "runner/league.h"

namespace runner {

// A command line as a shell would take it back: each word as it is when
// it holds only characters no shell reads specially, else in single quotes.
std::string ShellLine(const std::vector<std::string>& words);

class Summary final : public MazeSink {
 public:
  // `robots` are the batch's (none: the built-in robot alone), each of
  // whose runs is taken in turn; `command_line` is the one that made the
  // batch, shown so that it can be made again.
  Summary(const std::vector<BatchRobot>& robots, std::uint64_t max_ticks, std::string command_line);

  std::string Take(const RunRecord& record) override;

  // One robot: the mazes, how their runs ended (and with a robot program,
  // how many it failed on), and the mean and worst of the steps of each
  // pass and of pass 2 over the shortest way (mazes without a pass 2 or
  // without a shortest way left out of it). Several: their league
  // (LeagueText). Then what was run: the set, with how many of its files
  // had bad lines, the robot of one, and the command line.
  void Write(std::ostream& out) const;

 private:
  void WriteTally(std::ostream& out) const;

  std::vector<std::string> robot_names_;  // empty: the built-in robot alone
  std::string one_command_;               // one robot program's command
  std::string command_line_;
  Tally tally_;
  League league_;
  std::size_t files_ = 0;
  std::size_t files_with_bad_lines_ = 0;
  std::set<std::string> folders_;  // of the maze files
};

}  // namespace runner
