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
  // The page's own texts of the figures, so that the two agree.
  const auto row = [&](const char* name, const Tally::Figures& figures, bool ratio) {
    const std::string mean = figures.MeanText(ratio ? 2 : 1);
    const std::string worst = figures.WorstText(ratio);
    std::snprintf(line, sizeof line, "%-20s%8s%8s\n", name, mean.empty() ? "-" : mean.c_str(),
                  worst.empty() ? "-" : worst.c_str());
    out << line;
  };
  row("pass 1 steps", tally_.pass1, false);
  row("pass 2 steps", tally_.pass2, false);
  row("pass 2 / shortest", tally_.over_shortest, true);
}

}  // namespace runner
