// The robot behind a run: whatever decides where it goes, the built-in
// flooding robot or a program of the user's, answers one question per step.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "core/fault.h"
#include "core/model.h"

namespace core {

// What the robot finds next to it.
enum class Sight : std::int32_t { Free, Obstacle, OffBoard };
// Indexed by Direction: up, down, right, left.
using Surroundings = std::array<Sight, 4>;

// What the robot senses on the cell it stands on: the maze's obstacles among
// its four neighbours, as the run's tick reads them.
Surroundings Sense(const Model& model);

// A robot's answer to a question: the move, or a fault that ends the run, or
// neither yet when the answer comes later (Run::Answer, Run::Fault).
struct Reply {
  enum class Kind { Moved, Later, Failed };
  Kind kind = Kind::Later;
  Direction move = Direction::Stay;
  Fault fault;

  static Reply Now(Direction move) { return {Kind::Moved, move, {}}; }
  static Reply Later() { return {}; }
  static Reply Failed(Fault why) { return {Kind::Failed, Direction::Stay, std::move(why)}; }
};

class Robot {
 public:
  virtual ~Robot() = default;
  // `map` is the model's WeightGrid, the one part of the model a robot
  // writes: the phase, the pass, its cell, its heading and its trail change
  // only through the run.
  // A pass begins (0 exploring, 1 the optimized path), the robot on
  // START_CELL; the map holds the run's so far.
  virtual void BeginPass(const Model& model, Grid& map, std::int32_t pass) = 0;
  // Where to go from model.RobotCell; the robot may write its map.
  virtual Reply Ask(const Model& model, Grid& map) = 0;
  // The run found the robot's move blocked: onto an obstacle or off the
  // board, as `kind` says, at `to`. Returns the words of the fault that ends
  // the run, or nothing for a robot whose rule may take it there, which
  // then goes on from `to`.
  virtual std::optional<std::string> BlockedMove(FaultKind kind, Cell to) = 0;
  // The run is over: finished, stopped or ended by a fault.
  virtual void EndRun() {}
};

}  // namespace core
