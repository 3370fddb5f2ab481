// The run controller: Start, Stop and the tick of the two passes.
#include "core/run_controller.h"

#include "core/flood.h"
#include "core/step.h"

namespace core {

namespace {

void ShowRunButtons(RunHost& host, bool running) {
  host.EnableButton(RunButton::Start, !running);
  host.EnableButton(RunButton::Stop, running);
  host.EnableButton(RunButton::ClearAll, !running);
}

void StartTimer(Model& model, RunHost& host) {
  model.TimerId = host.SetTimer(SOLVER_TIMER_ID, model.StepIntervalMs);
}

// The step timer runs during a run, except while the first pass's goal box
// is open: the timer was killed on the goal and the robot still stands there.
bool StepTimerLive(const Model& model) {
  return model.BoardMode == Mode::Running && model.TimerId != 0 && model.RobotCell != GOAL_CELL;
}

}  // namespace

void OnClickedStart(Model& model, RunHost& host) {
  ShowRunButtons(host, true);
  model.Heading = Direction::Up;
  model.RobotCell = START_CELL;
  model.SavedMode = model.BoardMode;
  model.RunPass = 0;
  model.RobotTrail.Clear();
  model.BoardMode = Mode::Running;
  model.WeightGrid.fill(CELL_OPEN);
  model.WeightGrid[CellIndex(GOAL_CELL)] = 0;
  StartTimer(model, host);
}

void OnClickedStop(Model& model, RunHost& host) {
  ShowRunButtons(host, false);
  model.BoardMode = model.SavedMode;
  if (model.TimerId != 0) {
    host.KillTimer(model.TimerId);
  }
}

void OnTimer(Model& model, RunHost& host, std::uintptr_t id) {
  // TimerId 0 means no timer was made, so no message can be ours; outside a
  // run the timer has been killed and a late message is stale.
  if (model.TimerId == 0 || id != model.TimerId || model.BoardMode != Mode::Running) {
    return;
  }
  SenseNeighbours(model);
  ClearDistances(model.WeightGrid);
  RelaxWeights(model.WeightGrid);
  model.RobotCell = SelectStep(model.WeightGrid, model.Heading, model.RobotCell);
  model.RobotTrail.Push(model.RobotCell);
  host.InvalidateClient();
  if (model.RobotCell != GOAL_CELL) {
    return;
  }
  host.KillTimer(model.TimerId);
  if (model.RunPass == 0) {
    host.MessageBox(FIRST_PASS_MESSAGE, GOAL_BOX_CAPTION, GOAL_BOX_FLAGS);
    // The box runs a nested message loop. If a Stop (perhaps followed by a
    // new Start) was handled inside it, that run is no longer this one and
    // must not be resumed.
    if (model.BoardMode != Mode::Running || model.RunPass != 0 || model.RobotCell != GOAL_CELL) {
      return;
    }
    model.Heading = Direction::Up;
    model.RobotCell = START_CELL;
    model.RunPass = 1;
    model.RobotTrail.Clear();
    StartTimer(model, host);
  } else {
    ShowRunButtons(host, false);
    model.BoardMode = model.SavedMode;
    host.MessageBox(SECOND_PASS_MESSAGE, GOAL_BOX_CAPTION, GOAL_BOX_FLAGS);
  }
}

void ChangeStepInterval(Model& model, RunHost& host, std::uint32_t interval_ms) {
  model.StepIntervalMs = interval_ms;
  if (!StepTimerLive(model)) return;
  // The same id replaces the running timer, and the id answered is the
  // timer's from then on, as at Start. A timer that cannot be re-armed keeps
  // running at its old pace, so TimerId stays.
  if (const std::uintptr_t id = host.SetTimer(SOLVER_TIMER_ID, interval_ms); id != 0) {
    model.TimerId = id;
  }
}

}  // namespace core
