// A robot program behind the run's robot interface: the protocol spoken
// over the child process's pipes, the robot's map kept in the model, and the
// words of its faults (the run finds a move onto an obstacle or off the
// board; this says it). The window and the runner drive it alike; only
// their waiting differs (an event loop, or a blocking wait).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/fault.h"
#include "core/model.h"
#include "core/robot.h"
#include "core/run.h"
#include "robot/child_process.h"
#include "robot/limits.h"
#include "robot/protocol.h"
#include "robot/sandbox.h"
#include "robot/transcript.h"

namespace robot {

// What the program's output, its end or its time limit came to.
struct Outcome {
  enum class Kind {
    Nothing,  // nothing the run must take
    Ready,    // the program answered the greeting; Name() is its name
    Moved,    // the answer to the run's question: `move`
    Failed,   // a fault: `fault` says what happened; the run must end
  };
  Kind kind = Kind::Nothing;
  core::Direction move = core::Direction::Stay;
  core::Fault fault;
};

// Told of what passes between Kestrune and the program, as it passes, for a
// transcript or a view of it: each line written to it and each line read
// from it (without its line feed, whether the run takes the line or not),
// and its standard error as it came. `step` is the moves the program had
// made then.
class ProgramTap {
 public:
  virtual ~ProgramTap() = default;
  virtual void Sent(std::uint64_t step, std::string_view line) = 0;
  virtual void Received(std::uint64_t step, std::string_view line) = 0;
  virtual void Errors(std::uint64_t step, std::string_view bytes) = 0;
};

// The tap that writes a transcript.
class TranscriptTap final : public ProgramTap {
 public:
  explicit TranscriptTap(TranscriptWriter& writer) : writer_(writer) {}
  void Sent(std::uint64_t step, std::string_view line) override { writer_.Sent(step, line); }
  void Received(std::uint64_t step, std::string_view line) override {
    writer_.Received(step, line);
  }
  void Errors(std::uint64_t step, std::string_view bytes) override { writer_.Errors(step, bytes); }

 private:
  TranscriptWriter& writer_;
};

// How a robot program is held: the limits it runs under, and whether it
// runs in the sandbox.
struct Containment {
  Limits limits;
  bool sandbox = false;
  // The robot's folder, which it starts in and alone of the user's files
  // sees in the sandbox; empty: RobotFolder() of its command in the sandbox,
  // and where Kestrune was started outside it.
  std::string folder;
};

// The fault of a program that could not be started, from what ChildProcess
// threw.
core::Fault NotStartableFault(const StartError& error);

class ProgramRobot final : public core::Robot {
 public:
  // Starts the program and greets it; `tap`, when given, must outlive the
  // robot and hears everything from the greeting on. Throws StartError, whose
  // what() is the fault's message, when the program cannot be started, and
  // SandboxError when the sandbox is asked for and cannot be had (no
  // bubblewrap, a folder that holds the home).
  explicit ProgramRobot(const std::vector<std::string>& argv, TimeLimits limits = {},
                        const Containment& containment = {}, ProgramTap* tap = nullptr);

  // The first pass forgets the map: a cell the program never maps is open.
  void BeginPass(const core::Model& model, core::Grid& map, std::int32_t pass) override;
  // Tells the program what it senses (once it is ready); the answer comes
  // through Pump or Wait. The obstacles told are obstacles on the map,
  // whatever the program maps there.
  core::Reply Ask(const core::Model& model, core::Grid& map) override;
  // A program's move onto an obstacle or off the board is its fault.
  std::optional<std::string> BlockedMove(core::FaultKind kind, core::Cell to) override;
  // Writes `end` and closes the program's input; ending the process is the
  // driver's (Process()), with the grace it can afford.
  void EndRun() override;

  // Takes what the program has written, without blocking: its map values
  // go into model.WeightGrid, its marks into model.RobotMarks.
  // A fault seen together with a move (the program ended just after it) is
  // told by the next Pump or Ask.
  Outcome Pump(core::Model& model);
  // The caller's timer for Deadline() ran out.
  Outcome TimeUp();
  // When the time limit in force ends; none while nothing is expected.
  std::optional<std::chrono::steady_clock::time_point> Deadline() const;
  // Blocks until Pump has something for the run, or the time limit ends.
  Outcome Wait(core::Model& model);
  // For a driver without an event loop: waits for the answer that the
  // run's last tick left waiting and hands it to `run`, or the fault that
  // takes its place; what that did.
  core::RunEvent AnswerRun(core::Run& run, core::Model& model);

  // The name the program gave with `ready`; empty before, or when it gave none.
  const std::string& Name() const { return name_; }
  bool IsReady() const { return ready_; }
  ChildProcess& Process() { return process_; }

 private:
  void Send(const std::string& line);
  // Writes the pass and the sense the run asked for before the program was
  // ready, or while it was between answers.
  void SendOwed(const core::Model& model, core::Grid& map);
  Outcome Fail(core::FaultKind kind, std::string message, std::string hint = {});
  // Takes one line of the program's; a fault goes to fault_.
  void Take(const Line& line, core::Model& model, Outcome& outcome);
  // Pump; with `read` false it takes only what a wait has just read and
  // seen, as ChildProcess's waits drain the pipes and watch the exit.
  Outcome Pump(core::Model& model, bool read);
  // The program's end, as a fault, once it has ended; with `ask` false,
  // only an end already seen.
  std::optional<core::Fault> ExitFault(bool ask = true);
  // Hands the tap the standard error read since it was last told.
  void TapErrors();
  // The fault of the limit the program reached, if it reached one.
  std::optional<core::Fault> LimitFault();

  Limits held_;
  // In the sandbox: how the robot really ended, behind bubblewrap.
  std::unique_ptr<SandboxEndReport> report_;
  std::optional<ChildExit> exit_;
  ChildProcess process_;
  Session session_;
  TimeLimits limits_;
  LineSplitter lines_;
  std::optional<std::chrono::steady_clock::time_point> deadline_;
  std::string name_;
  bool ready_ = false;
  bool ended_ = false;          // by a fault or by the run: no outcome is told any more
  std::int32_t owed_pass_ = 0;  // 1 or 2 when a pass line is owed
  bool owed_sense_ = false;
  std::optional<core::Fault> fault_;
  // The obstacles told to the program in this run, by cell index.
  std::vector<bool> told_;
  ProgramTap* tap_ = nullptr;
  std::uint64_t moves_ = 0;          // the moves it made: the step the tap is told
  std::uint64_t errors_tapped_ = 0;  // the bytes of standard error told to the tap
};

}  // namespace robot
