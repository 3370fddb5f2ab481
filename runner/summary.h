// --summary: a short table of a batch's runs, for a person to read at a
// glance after the JSON lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

#include "runner/batch.h"

namespace runner {

class Summary final : public MazeSink {
 public:
  std::string Take(const std::string& file, const MazeRun& run) override;

  // The mazes, how their runs ended (and with a robot program, how many it
  // failed on), and the mean and worst of the steps of
  // each pass and of pass 2 over the shortest way (mazes without a pass 2 or
  // without a shortest way left out of it).
  void Write(std::ostream& out) const;

 private:
  // The mean and the worst of some numbers.
  struct Figures {
    std::size_t count = 0;
    double sum = 0;
    double worst = 0;
    void Add(double value);
  };

  std::size_t mazes_ = 0;
  std::size_t completed_ = 0;
  std::size_t unreadable_ = 0;
  bool programs_ = false;  // a robot program drove the runs
  std::size_t failed_robots_ = 0;
  Figures pass1_;
  Figures pass2_;
  Figures over_shortest_;
};

}  // namespace runner
