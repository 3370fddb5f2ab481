// A run: the robot explores from the start to the goal, learning the maze,
// then walks again from the start on what it has learnt. The run asks its
// robot for one move per tick and says what each tick did; whoever drives it
// (the window's timer, the runner's loop) turns that into timers, boxes,
// repaints or JSON.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/fault.h"
#include "core/model.h"
#include "core/robot.h"

namespace core {

enum class RunEvent {
  None,           // nothing to do: no run, or the second pass not begun yet
  Waiting,        // the robot was asked and has not answered yet
  Moved,          // the robot made its move
  FirstPassDone,  // ...and reached the goal in the first pass: BeginSecondPass() next
  RunDone,        // ...and reached the goal in the second pass: the run is over
  RobotFault,     // the robot failed and the run is over; see LastFault()
};

class Run {
 public:
  explicit Run(Model& model) : model_(model) {}
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  // Starts a run with `robot`, which must outlive it; a run still going is
  // stopped first. The robot stands on START_CELL heading Up, pass 0 with
  // an empty trail, the map forgets every obstacle learnt before and the
  // robot's marks are cleared (they stay across the passes).
  void Start(Robot& robot);

  // One tick: asks the robot for its move and makes it. A tick while the
  // robot has yet to answer asks nothing more.
  RunEvent Tick();
  // The robot's answer to the question a tick left waiting; None when no
  // question is open. A move onto an obstacle or off the board is the
  // robot's to judge (Robot::BlockedMove): a fault of that kind and cell
  // where the robot stands, or a move like any other.
  RunEvent Answer(Direction move);
  // The robot failed: the run ends where the robot stands.
  RunEvent Fault(core::Fault fault);

  // After FirstPassDone: the robot back on START_CELL heading Up, pass 1,
  // a new trail, the map as the first pass left it. Nothing otherwise.
  void BeginSecondPass();

  // Ends the run where it stands; the robot, the pass and the map stay.
  void Stop();

  // The model the run moves its robot on.
  const Model& State() const { return model_; }
  // Whether the robot owes the answer to a question.
  bool Asked() const { return asked_; }
  // Counts the runs started, so that a caller can tell whether the run it
  // paused for is still the one going.
  std::uint64_t Generation() const { return generation_; }
  // Why the last run ended in RobotFault; none for a run that did not.
  const std::optional<core::Fault>& LastFault() const { return fault_; }
  // Its words; empty when there was no fault.
  const std::string& FaultMessage() const;

 private:
  // The run is over: back to Idle, and the robot told.
  void End();

  Model& model_;
  Robot* robot_ = nullptr;
  bool asked_ = false;
  std::uint64_t generation_ = 0;
  std::optional<core::Fault> fault_;
};

}  // namespace core
