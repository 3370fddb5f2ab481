// The summary's counts, its table or league, and what was run.
#include "runner/summary.h"

#include <cstdio>
#include <filesystem>
#include <utility>

namespace runner {
namespace {

std::vector<LeagueRobot> LeagueRobots(const std::vector<BatchRobot>& robots) {
  std::vector<LeagueRobot> league;
  for (const BatchRobot& robot : robots) league.push_back({robot.name, robot.command});
  return league;
}

bool PlainWord(const std::string& word) {
  if (word.empty()) return false;
  for (const char c : word) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       std::string_view("-_./=:,+@%").find(c) != std::string_view::npos;
    if (!plain) return false;
  }
  return true;
}

}  // namespace

std::string ShellLine(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& word : words) {
    if (!line.empty()) line += ' ';
    if (PlainWord(word)) {
      line += word;
      continue;
    }
    line += '\'';
    for (const char c : word) line += c == '\'' ? std::string("'\\''") : std::string(1, c);
    line += '\'';
  }
  return line;
}

Summary::Summary(const std::vector<BatchRobot>& robots, std::uint64_t max_ticks,
                 std::string command_line)
    : command_line_(std::move(command_line)), league_(LeagueRobots(robots), max_ticks) {
  for (const BatchRobot& robot : robots) robot_names_.push_back(robot.name);
  if (robots.size() == 1) one_command_ = robots.front().command;
}

std::string Summary::Take(const RunRecord& record) {
  if (record.robot == 0) {
    ++files_;
    if (record.opened && !record.errors.empty()) ++files_with_bad_lines_;
    const std::string folder = std::filesystem::path(record.file).parent_path().string();
    folders_.insert(folder.empty() ? "." : folder);
  }
  if (robot_names_.size() > 1) {
    if (record.opened) league_.Add(LeagueRunOf(record));
  } else {
    tally_.Add(record);
  }
  return "";
}

void Summary::WriteTally(std::ostream& out) const {
  out << "kestrune-sim: " << tally_.mazes << (tally_.mazes == 1 ? " maze: " : " mazes: ")
      << tally_.completed << " completed, " << tally_.tick_limit << " at the tick limit, ";
  if (tally_.programs) out << tally_.robot_faults << " failed by the robot, ";
  out << tally_.unreadable << " unreadable\n";
  char line[96];
  std::snprintf(line, sizeof line, "%-20s%8s%8s\n", "", "mean", "worst");
  out << line;
  // The page's own texts of the figures, so that the two agree.
  const auto row = [&](const char* name, const Tally::Figures& figures, bool ratio) {
    const std::string mean = figures.MeanText(ratio ? RATIO_DECIMALS : 1);
    const std::string worst = figures.WorstText(ratio);
    std::snprintf(line, sizeof line, "%-20s%8s%8s\n", name, mean.empty() ? "-" : mean.c_str(),
                  worst.empty() ? "-" : worst.c_str());
    out << line;
  };
  row("pass 1 steps", tally_.pass1, false);
  row("pass 2 steps", tally_.pass2, false);
  row("pass 2 / shortest", tally_.over_shortest, true);
}

void Summary::Write(std::ostream& out) const {
  if (robot_names_.size() > 1) {
    out << LeagueText(league_);
  } else {
    WriteTally(out);
  }
  out << "set: " << files_ << (files_ == 1 ? " maze file " : " maze files ");
  if (folders_.size() == 1) {
    out << "in " << *folders_.begin();
  } else {
    out << "from " << folders_.size() << " folders";
  }
  out << ", " << files_with_bad_lines_ << " with bad lines\n";
  if (robot_names_.size() == 1) {
    out << "robot: " << robot_names_.front();
    if (!one_command_.empty()) out << " (" << one_command_ << ")";
    out << "\n";
  } else if (robot_names_.empty()) {
    out << "robot: the built-in robot\n";
  }
  out << "command: " << command_line_ << "\n";
}

}  // namespace runner
