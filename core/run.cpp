// The run's passes, one move per tick.
#include "core/run.h"

#include <optional>
#include <utility>

namespace core {

namespace {

// What stands in the way of a move to `to`, if anything does.
std::optional<FaultKind> Blocked(const Model& model, Cell to) {
  if (!IsOnBoard(to)) return FaultKind::OffBoard;
  if (model.MazeGrid[CellIndex(to)] == CELL_OBSTACLE) return FaultKind::Obstacle;
  return std::nullopt;
}

void PutOnStart(Model& model) {
  model.Heading = Direction::Up;
  model.RobotCell = START_CELL;
  model.RobotTrail.Clear();
}

}  // namespace

void Run::Start(Robot& robot) {
  Stop();
  robot_ = &robot;
  asked_ = false;
  ++generation_;
  fault_.reset();
  PutOnStart(model_);
  model_.RunPass = 0;
  model_.Phase = RunPhase::Exploring;
  model_.WeightGrid.fill(CELL_OPEN);
  model_.WeightGrid[CellIndex(GOAL_CELL)] = 0;
  model_.RobotMarks = {};
  robot.BeginPass(model_, model_.WeightGrid, 0);
}

RunEvent Run::Tick() {
  if (model_.Phase != RunPhase::Exploring && model_.Phase != RunPhase::Replaying) {
    return RunEvent::None;
  }
  if (asked_) return RunEvent::Waiting;
  asked_ = true;
  Reply reply = robot_->Ask(model_, model_.WeightGrid);
  switch (reply.kind) {
    case Reply::Kind::Moved:
      return Answer(reply.move);
    case Reply::Kind::Failed:
      return Fault(std::move(reply.fault));
    case Reply::Kind::Later:
      break;
  }
  return RunEvent::Waiting;
}

RunEvent Run::Answer(Direction move) {
  if (!asked_) return RunEvent::None;
  asked_ = false;
  const Cell to = Step(model_.RobotCell, move);
  if (const std::optional<FaultKind> blocked = Blocked(model_, to)) {
    if (std::optional<std::string> message = robot_->BlockedMove(*blocked, to)) {
      return Fault({*blocked, std::move(*message), to});
    }
  }
  if (move != Direction::Stay) model_.Heading = move;
  model_.RobotCell = to;
  model_.RobotTrail.Push(model_.RobotCell);
  if (model_.RobotCell != GOAL_CELL) return RunEvent::Moved;
  if (model_.RunPass == 0) {
    model_.Phase = RunPhase::AtFirstGoal;
    return RunEvent::FirstPassDone;
  }
  End();
  return RunEvent::RunDone;
}

RunEvent Run::Fault(core::Fault fault) {
  if (!Running(model_)) return RunEvent::None;
  fault_ = std::move(fault);
  End();
  return RunEvent::RobotFault;
}

const std::string& Run::FaultMessage() const {
  static const std::string none;
  return fault_ ? fault_->message : none;
}

void Run::BeginSecondPass() {
  if (model_.Phase != RunPhase::AtFirstGoal) return;
  PutOnStart(model_);
  model_.RunPass = 1;
  model_.Phase = RunPhase::Replaying;
  robot_->BeginPass(model_, model_.WeightGrid, 1);
}

void Run::Stop() {
  if (Running(model_)) End();
}

void Run::End() {
  model_.Phase = RunPhase::Idle;
  asked_ = false;
  // Cleared first: the robot's EndRun may start nothing of this run again.
  Robot* robot = std::exchange(robot_, nullptr);
  if (robot != nullptr) robot->EndRun();
}

}  // namespace core
