// The run controller: Start, Stop and the timer tick that drives the robot
// through its exploration and optimized-path passes. The window operations it
// needs come from a host, so a whole run can be driven without a window.
#pragma once

#include <cstdint>
#include <string>

#include "core/model.h"

namespace core {

inline constexpr std::uintptr_t SOLVER_TIMER_ID = 10000;
// The default of Model::StepIntervalMs.
inline constexpr std::uint32_t STEP_INTERVAL_MS = 250;

// The flags of the two goal messages: an OK button and the exclamation icon
// (MB_OK | MB_ICONWARNING).
inline constexpr std::uint32_t GOAL_BOX_FLAGS = 0x30;
inline constexpr const char* GOAL_BOX_CAPTION = "Congrats";
inline constexpr const char* FIRST_PASS_MESSAGE =
    "Maze solved! Next is showing the optimized path!";
inline constexpr const char* SECOND_PASS_MESSAGE = "The optimized path is completed!";

enum class RunButton { Start, Stop, ClearAll };

// The five platform operations the controller asks of the window it runs in.
class RunHost {
 public:
  virtual ~RunHost() = default;
  virtual void EnableButton(RunButton button, bool enabled) = 0;
  // Starts a repeating timer; returns its id, or 0 when none could be made.
  virtual std::uintptr_t SetTimer(std::uintptr_t id, std::uint32_t interval_ms) = 0;
  virtual void KillTimer(std::uintptr_t id) = 0;
  // Modal: returns only once the user has closed the box. Other messages,
  // Stop among them, may be handled before it returns.
  virtual void MessageBox(const std::string& text, const std::string& caption,
                          std::uint32_t flags) = 0;
  // The whole client area, without erasing the background.
  virtual void InvalidateClient() = 0;
};

// Starts a run: Start and Clear All Obs disabled, Stop enabled; heading Up,
// robot on START_CELL, the mode saved and set to Running, pass 0, the trail
// emptied; WeightGrid forgets every learnt obstacle; then the step timer is
// started and its id (0 when the host could make none) kept in TimerId.
void OnClickedStart(Model& model, RunHost& host);

// Ends a run: Start and Clear All Obs enabled, Stop disabled, the saved mode
// back in force, and the timer killed unless TimerId is 0. TimerId keeps its
// value; robot, heading, pass and grids stay as they are.
void OnClickedStop(Model& model, RunHost& host);

// One tick for a timer message carrying `id`: sense, flood, move (the new
// cell appended to RobotTrail), invalidate. Acts only when id equals a
// non-zero TimerId during a run (BoardMode Running); any other message
// changes nothing and calls nothing. On the goal it kills the timer and
// shows the goal message of the pass; after the first it begins the second
// pass with an empty trail and restarts the timer, unless the run was
// stopped (or restarted) while the box was open.
void OnTimer(Model& model, RunHost& host, std::uintptr_t id);

// A new pace for the robot: StepIntervalMs becomes `interval_ms`, and while
// the step timer runs it is re-armed at once with the same id and the new
// period, so the next step comes at the new pace. Outside a run, and while
// the first pass's goal box is open, only the model changes.
void ChangeStepInterval(Model& model, RunHost& host, std::uint32_t interval_ms);

}  // namespace core
