// The window's side of robot programs: their pipes and their exit watched
// through the event loop, their time limits and the grace of their ending
// run on the link's own timers, so that the window never waits on a robot.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/model.h"
#include "core/robot.h"
#include "platform/extensions.h"
#include "platform/wnd.h"
#include "robot/ending.h"
#include "robot/program_robot.h"

namespace app {

// The caption of every box that tells of a robot program's fault.
inline constexpr const char* ROBOT_ERROR_CAPTION = "Robot error";

// Where a robot program runs: its working folder, and whether in the
// sandbox (robot/sandbox.h), the folder then its read-only view. An empty
// folder is Kestrune's own outside the sandbox, the program file's inside
// (robot::Containment).
struct StartPlace {
  std::string folder;
  bool sandbox = false;
};

// The link is the run's robot while a program drives it: it hands the run's
// questions to the current program and follows what that changes (what to
// write to it, its time limit, its end) without being told.
class RobotLink final : public core::Robot {
 public:
  using OnOutcome = std::function<void(const robot::Outcome&)>;

  // Orphans of the window's robots come back to it, to be ended.
  RobotLink();
  // EndAll.
  ~RobotLink() override;
  RobotLink(const RobotLink&) = delete;
  RobotLink& operator=(const RobotLink&) = delete;

  // Starts `argv` as the current program, after finishing the one before,
  // in `place`. `model` takes the program's map; `on_outcome` hears, from
  // the event loop, what its output, its end or its time limit come to;
  // `tap`, when given, hears what passes (robot::ProgramTap) and must
  // outlive the link. Throws robot::StartError, and robot::SandboxError when
  // the sandbox cannot be had.
  robot::ProgramRobot& Start(const std::vector<std::string>& argv, core::Model& model,
                             OnOutcome on_outcome, robot::TimeLimits limits = {},
                             const StartPlace& place = {}, robot::ProgramTap* tap = nullptr);
  // Start for a command as a shell would split it; when it cannot be split
  // or started, says why in a box on `owner` and returns false.
  bool StartCommand(CWnd& owner, const std::string& command, core::Model& model,
                    OnOutcome on_outcome, const StartPlace& place = {},
                    robot::ProgramTap* tap = nullptr);
  robot::ProgramRobot* Current() { return m_Current.get(); }

  // Ends every program still there, the current one too, at once and
  // waiting for them: a polite signal, and a forced one to whatever is left
  // a second later; for the window's end, when no timer will run again.
  void EndAll();

  // Ends the current program: `end` and its input closed, then the steps of
  // robot::EndingSteps (none of the time to end by itself when it
  // `failed`), on the link's timer. Nothing waits meanwhile.
  void Finish(bool failed = false);

  // The run's robot: the current program's, each followed by what it changed.
  // The run's end finishes the program, at once when it failed.
  void BeginPass(const core::Model& model, core::Grid& map, std::int32_t pass) override;
  core::Reply Ask(const core::Model& model, core::Grid& map) override;
  std::optional<std::string> BlockedMove(core::FaultKind kind, core::Cell to) override;
  void EndRun() override;

 private:
  using Clock = std::chrono::steady_clock;
  using Watches = std::vector<std::unique_ptr<platform::DescriptorWatch>>;

  struct Ending {
    std::unique_ptr<robot::ProgramRobot> program;
    Watches watches;
    robot::EndingSteps steps{false, Clock::now()};
    Clock::time_point next;  // when the next step is due
  };

  // After the current program was told something: what to watch, and its
  // time limit, armed again only when the program's deadline moved.
  void Refresh();
  // The current program's descriptors are ready.
  void OnCurrentReady();
  // The current program's time limit came.
  void OnTimeUp();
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

  std::unique_ptr<robot::ProgramRobot> m_Current;
  core::Model* m_Model = nullptr;
  OnOutcome m_OnOutcome;
  bool m_Failed = false;  // the current program's fault was told
  Watches m_Watches;
  platform::Timer m_LimitTimer;
  std::list<Ending> m_Ending;
  platform::Timer m_EndingTimer;
};

}  // namespace app
