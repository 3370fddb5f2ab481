// --summary: a short table of a batch's runs, for a person to read at a
// glance after the JSON lines.
#pragma once

#include <ostream>
#include <string>

#include "runner/batch.h"

namespace runner {

class Summary final : public MazeSink {
 public:
  std::string Take(const RunRecord& record) override;

  // The mazes, how their runs ended (and with a robot program, how many it
  // failed on), and the mean and worst of the steps of
  // each pass and of pass 2 over the shortest way (mazes without a pass 2 or
  // without a shortest way left out of it).
  void Write(std::ostream& out) const;

 private:
  Tally tally_;
};

}  // namespace runner
