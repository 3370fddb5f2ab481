// The summary's counts and its table.
#include "runner/summary.h"

#include <cstdio>

namespace runner {

std::string Summary::Take(const RunRecord& record) {
  tally_.Add(record);
  return "";
}

void Summary::Write(std::ostream& out) const {
  out << "kestrune-sim: " << tally_.mazes << (tally_.mazes == 1 ? " maze: " : " mazes: ")
      << tally_.completed << " completed, " << tally_.tick_limit << " at the tick limit, ";
  if (tally_.programs) out << tally_.robot_faults << " failed by the robot, ";
  out << tally_.unreadable << " unreadable\n";
  char line[96];
  std::snprintf(line, sizeof line, "%-20s%8s%8s\n", "", "mean", "worst");
  out << line;
  const auto row = [&](const char* name, const Tally::Figures& figures, int mean_decimals,
                       int worst_decimals) {
    if (!figures.worst) {
      std::snprintf(line, sizeof line, "%-20s%8s%8s\n", name, "-", "-");
    } else {
      std::snprintf(
          line, sizeof line, "%-20s%8.*f%8.*f\n", name, mean_decimals, figures.Mean(),
          worst_decimals,
          static_cast<double>(figures.worst->steps) / static_cast<double>(figures.worst->shortest));
    }
    out << line;
  };
  row("pass 1 steps", tally_.pass1, 1, 0);
  row("pass 2 steps", tally_.pass2, 1, 0);
  row("pass 2 / shortest", tally_.over_shortest, 2, 2);
}

}  // namespace runner
