// The summary's counts and its table.
#include "runner/summary.h"

#include <algorithm>
#include <cstdio>

#include "runner/shortest.h"

namespace runner {

void Summary::Figures::Add(double value) {
  worst = count == 0 ? value : std::max(worst, value);
  sum += value;
  ++count;
}

std::string Summary::Take(const std::string&, const MazeRun& run) {
  ++mazes_;
  if (!run.opened) {
    ++unreadable_;
    return "";
  }
  if (run.completed) ++completed_;
  programs_ = programs_ || run.program;
  if (run.robot_error) ++failed_robots_;
  if (run.pass1_ticks) pass1_.Add(static_cast<double>(*run.pass1_ticks));
  if (run.pass2_ticks) {
    pass2_.Add(static_cast<double>(*run.pass2_ticks));
    if (const std::optional<std::uint32_t> shortest = ShortestSteps(run.start.MazeGrid)) {
      over_shortest_.Add(static_cast<double>(*run.pass2_ticks) / *shortest);
    }
  }
  return "";
}

void Summary::Write(std::ostream& out) const {
  const std::size_t ran = mazes_ - unreadable_;
  out << "kestrune-sim: " << mazes_ << (mazes_ == 1 ? " maze: " : " mazes: ") << completed_
      << " completed, " << ran - completed_ - failed_robots_ << " at the tick limit, ";
  if (programs_) out << failed_robots_ << " failed by the robot, ";
  out << unreadable_ << " unreadable\n";
  char line[96];
  std::snprintf(line, sizeof line, "%-20s%8s%8s\n", "", "mean", "worst");
  out << line;
  const auto row = [&](const char* name, const Figures& figures, int mean_decimals,
                       int worst_decimals) {
    if (figures.count == 0) {
      std::snprintf(line, sizeof line, "%-20s%8s%8s\n", name, "-", "-");
    } else {
      std::snprintf(line, sizeof line, "%-20s%8.*f%8.*f\n", name, mean_decimals,
                    figures.sum / static_cast<double>(figures.count), worst_decimals,
                    figures.worst);
    }
    out << line;
  };
  row("pass 1 steps", pass1_, 1, 0);
  row("pass 2 steps", pass2_, 1, 0);
  row("pass 2 / shortest", over_shortest_, 2, 2);
}

}  // namespace runner
