// Robot programs in the window's event loop.
#include "app/robot_link.h"

#include <algorithm>
#include <utility>

namespace app {
namespace {

// A timer's period in milliseconds, to `when`: at least 1, so that it fires.
UINT MillisecondsUntil(std::chrono::steady_clock::time_point when) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      when - std::chrono::steady_clock::now());
  return static_cast<UINT>(std::max<std::chrono::milliseconds::rep>(left.count(), 1));
}

}  // namespace

RobotLink::RobotLink(CWnd& window) : m_Window(window) { robot::ProcessTree::KeepOrphans(); }

RobotLink::~RobotLink() {
  // The window is gone: no timers, no watches, only a short wait, with no
  // more time for any program to end by itself.
  m_Watches.clear();
  if (m_Current) {
    m_Current->EndRun();
    m_Ending.emplace_back().program = std::move(m_Current);
  }
  for (Ending& ending : m_Ending) {
    ending.watches.clear();
    ending.steps.Hurry(Clock::now());
  }
  while (!m_Ending.empty()) {
    std::erase_if(m_Ending, [this](Ending& ending) { return !Step(ending); });
    if (m_Ending.empty()) break;
    Clock::time_point first = m_Ending.front().next;
    for (const Ending& ending : m_Ending) first = std::min(first, ending.next);
    m_Ending.front().program->Process().WaitForExit(first);
  }
}

robot::ProgramRobot& RobotLink::Start(const std::vector<std::string>& argv, core::Model& model,
                                      OnOutcome on_outcome, robot::TimeLimits limits) {
  Finish();
  m_Current = std::make_unique<robot::ProgramRobot>(argv, limits);
  m_Model = &model;
  m_OnOutcome = std::move(on_outcome);
  Refresh();
  return *m_Current;
}

void RobotLink::Refresh() {
  if (!m_Current) {
    m_Watches.clear();
    m_Window.KillTimer(ROBOT_LIMIT_TIMER_ID);
    return;
  }
  Watch(m_Current->Process(), m_Watches, [this] { OnCurrentReady(); });
  if (const auto deadline = m_Current->Deadline()) {
    m_Window.SetTimer(ROBOT_LIMIT_TIMER_ID, MillisecondsUntil(*deadline), nullptr);
  } else {
    m_Window.KillTimer(ROBOT_LIMIT_TIMER_ID);
  }
}

void RobotLink::Finish(bool failed) {
  if (!m_Current) return;
  m_Watches.clear();
  m_Window.KillTimer(ROBOT_LIMIT_TIMER_ID);
  m_Current->EndRun();
  Ending& ending = m_Ending.emplace_back();
  ending.program = std::move(m_Current);
  ending.steps = robot::EndingSteps(failed, Clock::now());
  if (!Step(ending)) {
    m_Ending.pop_back();
    return;
  }
  Ending* at = &ending;
  Watch(at->program->Process(), at->watches, [this, at] { OnEndingReady(*at); });
  ArmEndingTimer();
}

bool RobotLink::OnTimer(UINT_PTR id) {
  if (id == ROBOT_LIMIT_TIMER_ID) {
    m_Window.KillTimer(ROBOT_LIMIT_TIMER_ID);
    if (!m_Current) return true;
    const robot::Outcome outcome = m_Current->TimeUp();
    Refresh();
    if (outcome.kind != robot::Outcome::Kind::Nothing) Tell(outcome);
    return true;
  }
  if (id == ROBOT_ENDING_TIMER_ID) {
    AdvanceEnding();
    return true;
  }
  return false;
}

void RobotLink::OnCurrentReady() {
  robot::ChildProcess& process = m_Current->Process();
  process.WriteReady();
  const robot::Outcome outcome = m_Current->Pump(*m_Model);
  // Before the outcome is told: the window may open a box, whose loop must
  // not keep seeing a descriptor that is done with.
  Refresh();
  if (outcome.kind != robot::Outcome::Kind::Nothing) Tell(outcome);
}

void RobotLink::Tell(const robot::Outcome& outcome) {
  // A copy: the call may start another program, whose call replaces this one.
  const OnOutcome call = m_OnOutcome;
  call(outcome);
}

void RobotLink::OnEndingReady(Ending& ending) {
  robot::ChildProcess& process = ending.program->Process();
  process.WriteReady();
  process.ReadOutput();
  process.ReadErrors();
  if (process.Exit()) {
    // The program ended by itself; what it left in its tree goes with it.
    ending.watches.clear();
    Step(ending);
    m_Ending.remove_if([&ending](const Ending& e) { return &e == &ending; });
    ArmEndingTimer();
    return;
  }
  Watch(process, ending.watches, [this, at = &ending] { OnEndingReady(*at); });
}

bool RobotLink::Step(Ending& ending) {
  const auto next = ending.steps.Advance(ending.program->Process(), Clock::now());
  if (next) {
    ending.next = *next;
  } else {
    ending.watches.clear();
  }
  return next.has_value();
}

void RobotLink::AdvanceEnding() {
  std::erase_if(m_Ending, [this](Ending& ending) { return !Step(ending); });
  ArmEndingTimer();
}

void RobotLink::Watch(robot::ChildProcess& process, Watches& watches,
                      const std::function<void()>& ready) {
  struct Wanted {
    int fd;
    bool writing;
  };
  std::vector<Wanted> wanted;
  if (process.WritePending() && process.InputFd() >= 0) wanted.push_back({process.InputFd(), true});
  for (const int fd : {process.OutputFd(), process.ErrorFd(), process.PidFd()}) {
    if (fd >= 0) wanted.push_back({fd, false});
  }
  // Watches no longer wanted go; the others stay, and the missing come.
  std::erase_if(watches, [&wanted](const std::unique_ptr<platform::DescriptorWatch>& watch) {
    return std::none_of(wanted.begin(), wanted.end(), [&watch](const Wanted& w) {
      return w.fd == watch->Fd() && w.writing == watch->ForWriting();
    });
  });
  for (const Wanted& w : wanted) {
    const bool watched = std::any_of(watches.begin(), watches.end(), [&w](const auto& watch) {
      return watch->Fd() == w.fd && watch->ForWriting() == w.writing;
    });
    if (!watched)
      watches.push_back(std::make_unique<platform::DescriptorWatch>(w.fd, w.writing, ready));
  }
}

void RobotLink::ArmEndingTimer() {
  if (m_Ending.empty()) {
    m_Window.KillTimer(ROBOT_ENDING_TIMER_ID);
    return;
  }
  Clock::time_point first = m_Ending.front().next;
  for (const Ending& ending : m_Ending) first = std::min(first, ending.next);
  m_Window.SetTimer(ROBOT_ENDING_TIMER_ID, MillisecondsUntil(first), nullptr);
}

}  // namespace app
