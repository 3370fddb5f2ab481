// The protocol's run rules: what the program is told, what of its answers
// the run takes, and which of its doings are faults.
#include "robot/program_robot.h"

#include <signal.h>  // SIGXCPU, SIGXFSZ

#include <algorithm>
#include <cstddef>
#include <utility>
#include <variant>

namespace robot {
namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> StartWords(const std::vector<std::string>& argv,
                                    const Containment& containment,
                                    std::unique_ptr<SandboxEndReport>& report) {
  if (!containment.sandbox) return argv;
  report = std::make_unique<SandboxEndReport>();
  const std::string folder = containment.folder.empty() ? RobotFolder(argv) : containment.folder;
  return SandboxCommand(argv, folder, *report);
}

// The faults whose message goes on with the standard error's tail: those
// of a program that ended, was killed or closed a pipe.
bool EndedKind(core::FaultKind kind) {
  switch (kind) {
    case core::FaultKind::Ended:
    case core::FaultKind::MemoryLimit:
    case core::FaultKind::ProcessLimit:
    case core::FaultKind::CpuLimit:
    case core::FaultKind::FileSizeLimit:
      return true;
    case core::FaultKind::Obstacle:
    case core::FaultKind::OffBoard:
    case core::FaultKind::TimeLimit:
    case core::FaultKind::Protocol:
    case core::FaultKind::NotStartable:
      break;
  }
  return false;
}

}  // namespace

core::Fault NotStartableFault(const StartError& error) {
  return {core::FaultKind::NotStartable, error.what(), {}};
}

ProgramRobot::ProgramRobot(const std::vector<std::string>& argv, TimeLimits limits,
                           const Containment& containment, ProgramTap* tap)
    : held_(containment.limits),
      // Outside the sandbox the program starts in its folder itself; inside,
      // bubblewrap takes it there.
      process_(StartWords(argv, containment, report_), containment.limits,
               containment.sandbox ? std::string() : containment.folder),
      session_(limits),
      limits_(limits),
      told_(core::GRID_SIZE * core::GRID_SIZE),
      tap_(tap) {
  Send(session_.Hello());
  deadline_ = Clock::now() + limits_.ready;
}

void ProgramRobot::BeginPass(const core::Model& model, core::Grid& map, std::int32_t pass) {
  if (pass == 0) {
    map.fill(core::CELL_OPEN);
    told_.assign(told_.size(), false);
  }
  owed_pass_ = pass + 1;
  SendOwed(model, map);
}

core::Reply ProgramRobot::Ask(const core::Model& model, core::Grid& map) {
  if (fault_) return core::Reply::Failed(*std::exchange(fault_, std::nullopt));
  owed_sense_ = true;
  SendOwed(model, map);
  if (std::optional<core::Fault> fault = ExitFault()) return core::Reply::Failed(*fault);
  return core::Reply::Later();
}

std::optional<std::string> ProgramRobot::BlockedMove(core::FaultKind kind, core::Cell to) {
  return Fail(kind, kind == core::FaultKind::OffBoard ? OffBoardMessage(to) : ObstacleMessage(to))
      .fault.message;
}

void ProgramRobot::EndRun() {
  ended_ = true;
  deadline_.reset();
  if (!session_.Over()) Send(session_.End());
  process_.CloseInput();
}

void ProgramRobot::Send(const std::string& line) {
  if (tap_ != nullptr) {
    tap_->Sent(moves_,
               std::string_view(line).substr(0, line.size() - (line.ends_with('\n') ? 1 : 0)));
  }
  if (!process_.InputBroken()) process_.Write(line);
}

void ProgramRobot::TapErrors() {
  if (tap_ == nullptr) return;
  const ErrorLog& errors = process_.Errors();
  const std::string_view kept = errors.Kept();
  const std::uint64_t total = errors.LeftOut() + kept.size();
  // More than the log keeps came at once: the tap hears what is kept.
  const std::uint64_t fresh = std::min<std::uint64_t>(total - errors_tapped_, kept.size());
  errors_tapped_ = total;
  if (fresh != 0) tap_->Errors(moves_, kept.substr(kept.size() - fresh));
}

void ProgramRobot::SendOwed(const core::Model& model, core::Grid& map) {
  if (!ready_ || ended_ || session_.Over() || session_.Expected() != Expect::Nothing) return;
  if (owed_pass_ != 0) Send(session_.Pass(std::exchange(owed_pass_, 0)));
  if (!owed_sense_) return;
  owed_sense_ = false;
  const core::Cell at = model.RobotCell;
  const core::Surroundings around = core::Sense(model);
  for (std::size_t i = 0; i < around.size(); ++i) {
    if (around[i] != core::Sight::Obstacle) continue;
    const std::size_t cell = core::CellIndex(core::Step(at, static_cast<core::Direction>(i)));
    map[cell] = core::CELL_OBSTACLE;
    told_[cell] = true;
  }
  Send(session_.Sense(at, around));
  deadline_ = Clock::now() + limits_.move;
}

Outcome ProgramRobot::Fail(core::FaultKind kind, std::string message, std::string hint) {
  ended_ = true;
  deadline_.reset();
  // A program that ended, or did not answer, for a limit it reached says so.
  if (kind == core::FaultKind::Ended || kind == core::FaultKind::TimeLimit) {
    if (std::optional<core::Fault> limit = LimitFault()) {
      kind = limit->kind;
      message = std::move(limit->message);
    }
  }
  // What it wrote there before it ended is all in the pipe by now.
  process_.ReadErrors();
  TapErrors();
  Outcome outcome;
  outcome.kind = Outcome::Kind::Failed;
  outcome.fault = {kind,
                   EndedKind(kind) ? WithErrorTail(std::move(message), process_.Errors().Kept())
                                   : std::move(message),
                   {},
                   std::move(hint)};
  return outcome;
}

std::optional<core::Fault> ProgramRobot::LimitFault() {
  const ProcessTree& tree = process_.Tree();
  if (tree.MemoryLimitReached()) {
    return core::Fault{core::FaultKind::MemoryLimit, MemoryLimitMessage(held_.memory_mib), {}};
  }
  if (tree.ProcessLimitReached()) {
    return core::Fault{core::FaultKind::ProcessLimit, ProcessLimitMessage(held_.processes), {}};
  }
  if (!exit_) return std::nullopt;
  // Inside the sandbox the processor time is the robot's own, not told:
  // its signal alone says.
  const bool over_time = !report_ && process_.CpuTime() >= std::chrono::seconds(held_.cpu_seconds);
  if (exit_->signal == SIGXCPU || (exit_->signal == SIGKILL && over_time)) {
    return core::Fault{core::FaultKind::CpuLimit, CpuLimitMessage(held_.cpu_seconds), {}};
  }
  if (exit_->signal == SIGXFSZ) {
    return core::Fault{core::FaultKind::FileSizeLimit, FileSizeLimitMessage(held_.file_mib), {}};
  }
  return std::nullopt;
}

void ProgramRobot::Take(const Line& line, core::Model& model, Outcome& outcome) {
  if (tap_ != nullptr) tap_->Received(moves_, line.text);
  const Event event = session_.Take(line);
  if (const auto* ready = std::get_if<Ready>(&event)) {
    ready_ = true;
    name_ = ready->name;
    deadline_.reset();
    if (outcome.kind == Outcome::Kind::Nothing) outcome.kind = Outcome::Kind::Ready;
    SendOwed(model, model.WeightGrid);
  } else if (const auto* value = std::get_if<MapValue>(&event)) {
    const std::size_t at = core::CellIndex(value->cell);
    if (!told_[at]) model.WeightGrid[at] = value->value;
  } else if (const auto* colour = std::get_if<ColourMark>(&event)) {
    model.RobotMarks.Colours[core::CellIndex(colour->cell)] = colour->colour;
  } else if (const auto* text = std::get_if<TextMark>(&event)) {
    core::SetMarkText(model.RobotMarks, core::CellIndex(text->cell), text->text);
  } else if (const auto* moved = std::get_if<Moved>(&event)) {
    deadline_.reset();
    ++moves_;
    outcome.kind = Outcome::Kind::Moved;
    outcome.move = moved->move;
  } else if (const auto* fault = std::get_if<Fault>(&event)) {
    if (!fault_) fault_ = core::Fault{core::FaultKind::Protocol, fault->message, {}, fault->hint};
  }
}

std::optional<core::Fault> ProgramRobot::ExitFault(bool ask) {
  if (!exit_) {
    const std::optional<ChildExit> exit = ask ? process_.Exit() : process_.SeenExit();
    if (!exit) return std::nullopt;
    exit_ = report_ ? report_->RobotExit(*exit) : *exit;
  }
  const std::optional<ChildExit>& exit = exit_;
  return core::Fault{core::FaultKind::Ended,
                     exit->signal != 0 ? SignalMessage(exit->signal) : ExitMessage(exit->status),
                     {}};
}

Outcome ProgramRobot::Pump(core::Model& model) { return Pump(model, true); }

Outcome ProgramRobot::Pump(core::Model& model, bool read) {
  if (ended_) return {};
  if (read) {
    lines_.Feed(process_.ReadOutput());
    // After the output: what the program wrote there before its answer is
    // in the pipe by now, and is told with the step it came in.
    process_.ReadErrors();
  }
  TapErrors();
  Outcome outcome;
  while (std::optional<Line> line = lines_.Next()) {
    if (fault_) break;  // the rest is of no use: the run is ending
    Take(*line, model, outcome);
  }
  if (!fault_) fault_ = ExitFault(read);
  // A move made just before the program ended still counts: the fault is
  // told at the next Pump or Ask, and never if the move ends the run.
  if (outcome.kind == Outcome::Kind::Moved) return outcome;
  if (fault_) {
    core::Fault fault = *std::exchange(fault_, std::nullopt);
    return Fail(fault.kind, std::move(fault.message), std::move(fault.hint));
  }
  return outcome;
}

Outcome ProgramRobot::TimeUp() {
  if (ended_ || !deadline_ || Clock::now() < *deadline_) return {};
  // A pipe the program closed is its fault only if it goes on living: a
  // program that ends closes its pipes first, and its end says more.
  if (std::optional<core::Fault> fault = ExitFault()) return Fail(fault->kind, fault->message);
  process_.CheckInput();
  if (process_.OutputClosed()) return Fail(core::FaultKind::Ended, OutputClosedMessage());
  if (process_.InputBroken()) return Fail(core::FaultKind::Ended, InputClosedMessage());
  const Event event = session_.TimeUp();
  if (const auto* fault = std::get_if<Fault>(&event)) {
    return Fail(core::FaultKind::TimeLimit, fault->message, fault->hint);
  }
  return {};
}

std::optional<std::chrono::steady_clock::time_point> ProgramRobot::Deadline() const {
  if (ended_) return std::nullopt;
  return deadline_;
}

Outcome ProgramRobot::Wait(core::Model& model) {
  // After a wait the pipes and the exit are not asked again: the wait has
  // just drained them and watched the exit, and returns at once for what
  // comes meanwhile, so that a step costs a few system calls rather than
  // ten; nor before the first wait, which returns at once for what is
  // there already. They are asked before Wait returns with no answer.
  for (;;) {
    Outcome outcome = Pump(model, false);
    const auto answered = [&outcome] {
      return outcome.kind == Outcome::Kind::Moved || outcome.kind == Outcome::Kind::Failed;
    };
    if (answered()) return outcome;
    const auto over = [this] {
      const std::optional<Clock::time_point> deadline = Deadline();
      return !deadline || Clock::now() >= *deadline;
    };
    if (over()) {
      // As one Pump would have: the lines taken, then what came since.
      Outcome more = Pump(model, true);
      if (more.kind != Outcome::Kind::Nothing) outcome = std::move(more);
      if (answered()) return outcome;
    }
    const std::optional<Clock::time_point> deadline = Deadline();
    if (!deadline) return outcome;
    if (Clock::now() >= *deadline) return TimeUp();
    if (process_.OutputClosed()) {
      process_.WaitForExit(*deadline);
    } else {
      lines_.Feed(process_.WaitForOutput(*deadline));
    }
  }
}

core::RunEvent ProgramRobot::AnswerRun(core::Run& run, core::Model& model) {
  const Outcome outcome = Wait(model);
  switch (outcome.kind) {
    case Outcome::Kind::Moved:
      return run.Answer(outcome.move);
    case Outcome::Kind::Failed:
      return run.Fault(outcome.fault);
    case Outcome::Kind::Nothing:
    case Outcome::Kind::Ready:
      break;
  }
  // Wait came back with no answer and no time running: none will come.
  return run.Fault({core::FaultKind::TimeLimit, NoAnswerMessage(limits_.move), {}});
}

}  // namespace robot
