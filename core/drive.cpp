// The headless drive loop.
#include "core/drive.h"

#include <stdexcept>

namespace core {
namespace {

void Stepped(DriveResult& result, const Model& model, const StepSink& on_step) {
  ++result.ticks;
  if (on_step) on_step(model.RunPass, model.RobotCell);
}

}  // namespace

DriveResult DriveToEnd(Run& run, std::uint64_t max_ticks, const StepSink& on_step,
                       const AnswerWait& wait) {
  const Model& model = run.State();
  DriveResult result;
  while (result.ticks < max_ticks) {
    RunEvent event = run.Tick();
    if (event == RunEvent::Waiting) {
      if (!wait) throw std::logic_error("the robot answers later and nothing waits for it");
      event = wait(run);
    }
    switch (event) {
      case RunEvent::None:
        throw std::logic_error("a drive needs a run that is going");
      case RunEvent::Waiting:
        throw std::logic_error("the wait for the robot's answer gave it no answer");
      case RunEvent::RobotFault:
        result.end = DriveEnd::Fault;
        result.fault = run.LastFault();
        return result;
      case RunEvent::Moved:
        Stepped(result, model, on_step);
        continue;
      case RunEvent::FirstPassDone:
        Stepped(result, model, on_step);
        result.pass1_ticks = result.ticks;
        run.BeginSecondPass();
        continue;
      case RunEvent::RunDone:
        Stepped(result, model, on_step);
        result.end = DriveEnd::Completed;
        result.pass2_ticks = result.ticks - result.pass1_ticks.value_or(0);
        return result;
    }
    throw std::logic_error("the run told an event the drive does not know");
  }
  run.Stop();
  return result;
}

}  // namespace core
