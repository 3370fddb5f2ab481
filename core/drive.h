// A run driven to its end without a window: tick after tick, each answer
// taken, the second pass begun, until the run is over or its ticks run out.
// The runner, the benchmarks, the fuzz target and the tests drive runs so.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "core/fault.h"
#include "core/model.h"
#include "core/run.h"

namespace core {

// Called after every move, before a second pass begins: the pass the move
// was made in (0 or 1) and the robot's new cell, the newest of its trail.
using StepSink = std::function<void(std::int32_t pass, Cell cell)>;

// For a robot that answers later: waits for the answer the last tick left
// waiting and hands it to the run (Run::Answer or Run::Fault); what that did.
using AnswerWait = std::function<RunEvent(Run& run)>;

enum class DriveEnd {
  Completed,  // the second pass reached the goal
  TickLimit,  // the ticks ran out first
  Fault,      // the robot failed
};

struct DriveResult {
  DriveEnd end = DriveEnd::TickLimit;
  std::uint64_t ticks = 0;  // the ticks that moved the robot
  std::optional<std::uint64_t> pass1_ticks;
  std::optional<std::uint64_t> pass2_ticks;
  std::optional<Fault> fault;  // with DriveEnd::Fault
};

// Drives `run`, started already, until the second pass reaches the goal,
// the robot fails or `max_ticks` ticks have moved it; a run still going
// then is stopped. A tick whose robot answers later is answered through
// `wait`. Throws std::logic_error when the run is not going, or when it
// waits for an answer that there is no `wait` to get or that `wait` did not
// hand to it.
DriveResult DriveToEnd(Run& run, std::uint64_t max_ticks, const StepSink& on_step = {},
                       const AnswerWait& wait = {});

}  // namespace core
