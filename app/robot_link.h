// The window's side of robot programs: their pipes and their exit watched
// through the event loop, their time limits and the grace of their ending
// run on the window's timers, so that the window never waits on a robot.
#pragma once

#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "core/model.h"
#include "platform/extensions.h"
#include "platform/wnd.h"
#include "robot/ending.h"
#include "robot/program_robot.h"

namespace app {

// The window's timers for the robot program: its time limit, and the steps
// of ending programs.
inline constexpr UINT_PTR ROBOT_LIMIT_TIMER_ID = 10002;
inline constexpr UINT_PTR ROBOT_ENDING_TIMER_ID = 10003;

class RobotLink {
 public:
  using OnOutcome = std::function<void(const robot::Outcome&)>;

  // Orphans of the window's robots come back to it, to be ended.
  explicit RobotLink(CWnd& window);
  // Ends every program still there, the current one too: a polite signal,
  // and a forced one to whatever is left a second later.
  ~RobotLink();
  RobotLink(const RobotLink&) = delete;
  RobotLink& operator=(const RobotLink&) = delete;

  // Starts `argv` as the current program, after finishing the one before.
  // `model` takes the program's map; `on_outcome` hears, from the event
  // loop, what its output, its end or its time limit come to. Throws
  // robot::StartError.
  robot::ProgramRobot& Start(const std::vector<std::string>& argv, core::Model& model,
                             OnOutcome on_outcome, robot::TimeLimits limits = {});
  robot::ProgramRobot* Current() { return m_Current.get(); }

  // After the current program was told something: what to watch, and the
  // timer of its time limit.
  void Refresh();
  // Ends the current program: `end` and its input closed, then the steps of
  // robot::EndingSteps (none of the time to end by itself when it
  // `failed`), on the window's timers. Nothing waits meanwhile.
  void Finish(bool failed = false);

  // The window's WM_TIMER; true when the id was the link's.
  bool OnTimer(UINT_PTR id);

 private:
  using Clock = std::chrono::steady_clock;
  using Watches = std::vector<std::unique_ptr<platform::DescriptorWatch>>;

  struct Ending {
    std::unique_ptr<robot::ProgramRobot> program;
    Watches watches;
    robot::EndingSteps steps{false, Clock::now()};
    Clock::time_point next;  // when the next step is due
  };

  // The current program's descriptors are ready.
  void OnCurrentReady();
  // Hands an outcome of the current program to its caller.
  void Tell(const robot::Outcome& outcome);
  // An ending program's: what it writes is drained, its end is awaited.
  void OnEndingReady(Ending& ending);
  // Takes the step due of `ending`; false once it is over.
  bool Step(Ending& ending);
  // Takes the steps that are due, and forgets the programs that are ended.
  void AdvanceEnding();
  // The descriptors of `process` worth watching now, each calling `ready`.
  void Watch(robot::ChildProcess& process, Watches& watches, const std::function<void()>& ready);
  void ArmEndingTimer();

  CWnd& m_Window;
  std::unique_ptr<robot::ProgramRobot> m_Current;
  core::Model* m_Model = nullptr;
  OnOutcome m_OnOutcome;
  Watches m_Watches;
  std::list<Ending> m_Ending;
};

}  // namespace app
