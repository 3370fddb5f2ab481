// What went wrong with a robot, by kind: the run's record counts faults by
// it and the league's table names it. The words of each fault's message are
// the robot room's; the kind is what code may rely on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/model.h"

namespace core {

enum class FaultKind : std::int32_t {
  Obstacle,      // the robot moved onto an obstacle
  OffBoard,      // the robot moved off the board
  TimeLimit,     // no answer within its time
  Protocol,      // a line outside the protocol, or out of its turn
  Ended,         // the program ended, was killed or closed one of its pipes
  NotStartable,  // the program could not be started
  // Ended by a limit it runs under:
  MemoryLimit,    // its memory
  ProcessLimit,   // the number of its processes
  CpuLimit,       // its processor time
  FileSizeLimit,  // the size of a file it writes
};

struct Fault {
  FaultKind kind = FaultKind::Protocol;
  std::string message;
  // The cell a move was refused for (Obstacle, OffBoard).
  std::optional<Cell> cell;
  friend bool operator==(const Fault&, const Fault&) = default;
};

}  // namespace core
