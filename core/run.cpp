// The run's passes, one move per tick.
#include "core/run.h"

#include <utility>

namespace core {

namespace {

Direction HeadingOf(Move move, Direction keep) {
  switch (move) {
    case Move::Up:
      return Direction::Up;
    case Move::Right:
      return Direction::Right;
    case Move::Down:
      return Direction::Down;
    case Move::Left:
      return Direction::Left;
    case Move::Stay:
      break;
  }
  return keep;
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
  fault_.clear();
  PutOnStart(model_);
  model_.RunPass = 0;
  model_.Phase = RunPhase::Exploring;
  model_.WeightGrid.fill(CELL_OPEN);
  model_.WeightGrid[CellIndex(GOAL_CELL)] = 0;
  robot.BeginPass(model_, 0);
}

RunEvent Run::Tick() {
  if (model_.Phase != RunPhase::Exploring && model_.Phase != RunPhase::Replaying) {
    return RunEvent::None;
  }
  if (asked_) return RunEvent::Waiting;
  asked_ = true;
  Reply reply = robot_->Ask(model_);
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

RunEvent Run::Answer(Move move) {
  if (!asked_) return RunEvent::None;
  asked_ = false;
  model_.Heading = HeadingOf(move, model_.Heading);
  model_.RobotCell = Step(model_.RobotCell, move);
  model_.RobotTrail.Push(model_.RobotCell);
  if (model_.RobotCell != GOAL_CELL) return RunEvent::Moved;
  if (model_.RunPass == 0) {
    model_.Phase = RunPhase::AtFirstGoal;
    return RunEvent::FirstPassDone;
  }
  End();
  return RunEvent::RunDone;
}

RunEvent Run::Fault(std::string message) {
  if (!Running(model_)) return RunEvent::None;
  fault_ = std::move(message);
  End();
  return RunEvent::RobotFault;
}

void Run::BeginSecondPass() {
  if (model_.Phase != RunPhase::AtFirstGoal) return;
  PutOnStart(model_);
  model_.RunPass = 1;
  model_.Phase = RunPhase::Replaying;
  robot_->BeginPass(model_, 1);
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
