// The tests' own loop over a robot's session and child process: the next
// event, as the run will take it, from lines, the time limit or the end of
// the program.
#pragma once

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <variant>

#include "robot/child_process.h"
#include "robot/protocol.h"

namespace core {
// How a failed check shows a cell.
inline void PrintTo(const Cell& cell, std::ostream* os) {
  *os << "(" << cell.x << ", " << cell.y << ")";
}
}  // namespace core

namespace robot {

inline void PrintTo(const MapValue& value, std::ostream* os) {
  *os << "map ";
  core::PrintTo(value.cell, os);
  *os << " " << value.value;
}

// What a robot on `at` senses in `maze`, as the run's tick reads it.
inline core::Surroundings SensedAt(const core::Grid& maze, core::Cell at) {
  core::Model model;
  model.MazeGrid = maze;
  model.RobotCell = at;
  return core::Sense(model);
}

// The robot's next whole line, its line feed kept; empty when none came
// before `deadline`. A line may reach the pipe in pieces.
inline std::string ReadLine(ChildProcess& child, std::chrono::steady_clock::time_point deadline) {
  LineSplitter lines;
  while (std::chrono::steady_clock::now() < deadline && !child.OutputClosed()) {
    lines.Feed(child.WaitForOutput(deadline));
    if (std::optional<Line> line = lines.Next()) return line->text + "\n";
  }
  return {};
}

// The next event of the session: a line of the robot, the end of its time,
// or the end of the program. Lines it wrote before it ended count first;
// a closed pipe is the fault only when the program does not end within the
// time that runs.
inline Event Await(ChildProcess& child, LineSplitter& lines, Session& session,
                   std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    while (std::optional<Line> line = lines.Next()) {
      Event event = session.Take(*line);
      if (!std::holds_alternative<std::monostate>(event)) return event;
    }
    if (const std::optional<ChildExit> exit = child.Exit()) {
      if (std::string rest = child.ReadOutput(); !rest.empty()) {
        lines.Feed(rest);
        continue;
      }
      child.ReadErrors();
      const std::string message =
          exit->signal != 0 ? SignalMessage(exit->signal) : ExitMessage(exit->status);
      return Fault{WithErrorTail(message, child.Errors().Kept())};
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      child.ReadErrors();
      if (child.InputBroken())
        return Fault{WithErrorTail(InputClosedMessage(), child.Errors().Kept())};
      if (child.OutputClosed()) {
        return Fault{WithErrorTail(OutputClosedMessage(), child.Errors().Kept())};
      }
      return session.TimeUp();
    }
    lines.Feed(child.WaitForOutput(deadline));
  }
}

}  // namespace robot
