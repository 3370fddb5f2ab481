// Robot programs in the window's event loop.
#include "app/robot_link.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "robot/command.h"
#include "robot/robot_name.h"
#include "robot/sandbox.h"  // SandboxError

namespace app {

RobotLink::RobotLink()
    : m_LimitTimer([this] { OnTimeUp(); }), m_EndingTimer([this] { AdvanceEnding(); }) {
  robot::ProcessTree::KeepOrphans();
}

RobotLink::~RobotLink() { EndAll(); }

void RobotLink::EndAll() {
  // No timers, no watches, only a short wait, with no more time for any
  // program to end by itself.
  m_Watches.clear();
  m_LimitTimer.Stop();
  m_EndingTimer.Stop();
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

namespace {

// The sandbox's start finds the program and its script from outside, where
// Kestrune runs: they are given by the paths they have from `folder`, the
// folder the command was chosen in.
std::vector<std::string> FromFolder(std::vector<std::string> argv, const std::string& folder) {
  const auto from_folder = [&folder](std::string& word) {
    if (!word.empty() && word.front() != '/') word = std::filesystem::path(folder) / word;
  };
  // A first word without a slash is found on PATH.
  if (argv.front().find('/') != std::string::npos) from_folder(argv.front());
  const robot::ProgramWord word = robot::FindProgramWord(argv);
  if (word.file && word.index > 0) from_folder(argv[word.index]);
  return argv;
}

}  // namespace

robot::ProgramRobot& RobotLink::Start(const std::vector<std::string>& argv, core::Model& model,
                                      OnOutcome on_outcome, robot::TimeLimits limits,
                                      const StartPlace& place, robot::ProgramTap* tap) {
  Finish();
  robot::Containment containment;
  containment.sandbox = place.sandbox;
  containment.folder = place.folder;
  m_Current = std::make_unique<robot::ProgramRobot>(
      place.sandbox && !place.folder.empty() ? FromFolder(argv, place.folder) : argv, limits,
      containment, tap);
  m_Model = &model;
  m_OnOutcome = std::move(on_outcome);
  m_Failed = false;
  Refresh();
  return *m_Current;
}

bool RobotLink::StartCommand(CWnd& owner, const std::string& command, core::Model& model,
                             OnOutcome on_outcome, const StartPlace& place,
                             robot::ProgramTap* tap) {
  const robot::CommandWords words = robot::SplitCommand(command);
  if (!words.error.empty()) {
    owner.MessageBox(words.error.c_str(), ROBOT_ERROR_CAPTION, MB_OK | MB_ICONERROR);
    return false;
  }
  try {
    Start(words.words, model, std::move(on_outcome), {}, place, tap);
  } catch (const robot::StartError& e) {
    owner.MessageBox(e.what(), ROBOT_ERROR_CAPTION, MB_OK | MB_ICONERROR);
    return false;
  } catch (const robot::SandboxError& e) {
    owner.MessageBox(e.what(), ROBOT_ERROR_CAPTION, MB_OK | MB_ICONERROR);
    return false;
  }
  return true;
}

void RobotLink::BeginPass(const core::Model& model, core::Grid& map, std::int32_t pass) {
  if (!m_Current) return;
  m_Current->BeginPass(model, map, pass);
  Refresh();
}

core::Reply RobotLink::Ask(const core::Model& model, core::Grid& map) {
  if (!m_Current) return core::Reply::Later();
  core::Reply reply = m_Current->Ask(model, map);
  if (reply.kind == core::Reply::Kind::Failed) m_Failed = true;
  Refresh();
  return reply;
}

std::optional<std::string> RobotLink::BlockedMove(core::FaultKind kind, core::Cell to) {
  if (!m_Current) return std::nullopt;
  std::optional<std::string> fault = m_Current->BlockedMove(kind, to);
  if (fault) m_Failed = true;
  return fault;
}

void RobotLink::EndRun() { Finish(m_Failed); }

void RobotLink::Refresh() {
  if (!m_Current) {
    m_Watches.clear();
    m_LimitTimer.Stop();
    return;
  }
  Watch(m_Current->Process(), m_Watches, [this] { OnCurrentReady(); });
  // The same deadline leaves the timer alone: a program that keeps writing
  // must not keep putting its limit off.
  const std::optional<Clock::time_point> deadline = m_Current->Deadline();
  if (!deadline) {
    m_LimitTimer.Stop();
  } else if (m_LimitTimer.When() != deadline) {
    m_LimitTimer.StartAt(*deadline);
  }
}

void RobotLink::Finish(bool failed) {
  if (!m_Current) return;
  m_Watches.clear();
  m_LimitTimer.Stop();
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

void RobotLink::OnTimeUp() {
  if (!m_Current) return;
  const robot::Outcome outcome = m_Current->TimeUp();
  Refresh();
  if (outcome.kind != robot::Outcome::Kind::Nothing) Tell(outcome);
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
  if (outcome.kind == robot::Outcome::Kind::Failed) m_Failed = true;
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
    m_EndingTimer.Stop();
    return;
  }
  Clock::time_point first = m_Ending.front().next;
  for (const Ending& ending : m_Ending) first = std::min(first, ending.next);
  m_EndingTimer.StartAt(first);
}

}  // namespace app
