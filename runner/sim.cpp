// The headless runner: the dialog's start, load and run, without a window.
#include "runner/sim.h"

#include <chrono>
#include <functional>

#include "core/board.h"
#include "core/built_in_robot.h"
#include "core/drive.h"
#include "core/run.h"
#include "robot/ending.h"
#include "robot/program_robot.h"
#include "runner/json_writer.h"
#include "runner/shortest.h"

namespace runner {
namespace {

const char* HeadingName(core::Direction heading) {
  switch (heading) {
    case core::Direction::Up:
      return "Up";
    case core::Direction::Down:
      return "Down";
    case core::Direction::Right:
      return "Right";
    case core::Direction::Left:
      return "Left";
    case core::Direction::Stay:
      break;
  }
  return "Unknown";
}

void WriteCell(JsonWriter& json, core::Cell cell) {
  json.BeginArray();
  json.Number(std::int64_t{cell.x});
  json.Number(std::int64_t{cell.y});
  json.EndArray();
}

// The program's end after its run, then its standard error, drained to the
// last byte.
void EndProgram(robot::ProgramRobot& program, bool failed, RunRecord& record) {
  robot::ChildProcess& process = program.Process();
  robot::EndProgram(process, failed);
  record.robot_log = process.Errors().Kept();
  record.robot_log_left_out = process.Errors().LeftOut();
}

// The line up to the paths: from the file's name to the robot's heading.
void WriteHead(JsonWriter& json, const RunRecord& record) {
  const core::Model& model = *record.model;
  json.BeginObject();
  json.Key("file");
  json.String(record.file);
  json.Key("maze");
  json.BeginArray();
  std::string row(core::GRID_SIZE, '0');
  for (std::int32_t y = 0; y < core::GRID_SIZE; ++y) {
    for (std::int32_t x = 0; x < core::GRID_SIZE; ++x) {
      row[static_cast<std::size_t>(x)] =
          model.MazeGrid[core::CellIndex({x, y})] == core::CELL_OBSTACLE ? '1' : '0';
    }
    json.String(row);
  }
  json.EndArray();
  json.Key("errors");
  json.BeginArray();
  for (const files::LoadError& error : record.errors) {
    json.BeginObject();
    json.Key("line");
    json.Number(std::uint64_t{error.line});
    json.Key("message");
    json.String(error.message);
    json.EndObject();
  }
  json.EndArray();
  json.Key("completed");
  json.Bool(record.Completed());
  json.Key("ticks");
  json.Number(record.ticks);
  json.Key("pass1_ticks");
  json.Number(record.pass1_ticks);
  json.Key("pass2_ticks");
  json.Number(record.pass2_ticks);
  json.Key("robot");
  WriteCell(json, model.RobotCell);
  json.Key("heading");
  json.String(HeadingName(model.Heading));
}

// The two path fields, each step as it comes from the log; `flush` is
// called as the text grows, so that it stays of bounded size.
void WritePaths(JsonWriter& json, const RunRecord& record, const std::function<void()>& flush) {
  constexpr std::size_t FLUSH_AT = 1 << 16;
  std::int32_t pass = 0;
  json.Key("pass1_path");
  json.BeginArray();
  record.steps.ForEach([&](std::int32_t step_pass, core::Cell cell) {
    if (step_pass != pass) {
      json.EndArray();
      json.Key("pass2_path");
      json.BeginArray();
      pass = step_pass;
    }
    WriteCell(json, cell);
    if (flush && json.Text().size() >= FLUSH_AT) flush();
  });
  if (pass == 0) {
    json.EndArray();
    json.Key("pass2_path");
    json.BeginArray();
  }
  json.EndArray();
}

// The line after the paths.
void WriteTail(JsonWriter& json, const RunRecord& record) {
  json.Key("shortest");
  if (record.shortest) {
    json.Number(std::uint64_t{*record.shortest});
  } else {
    json.Null();
  }
  if (record.program) {
    json.Key("robot_error");
    if (record.fault) {
      json.String(record.fault->message);
    } else {
      json.Null();
    }
  }
  json.EndObject();
}

}  // namespace

RunRecord RunMaze(const std::string& path, std::uint64_t max_ticks, std::size_t kept_path_steps,
                  const RobotProgram* program) {
  RunRecord record;
  record.file = path;
  core::InitialiseModel(*record.model);

  const files::LoadResult load = files::LoadMazeFile(record.model->MazeGrid, path);
  record.opened = load.opened;
  record.open_error = load.open_error;
  record.errors = load.errors;
  if (record.opened && !load.read_error.empty()) {
    // Cut short by a read error or the size bound: not a maze to run.
    record.opened = false;
    record.open_error = load.read_error;
  }
  if (record.opened) DriveRun(record, max_ticks, kept_path_steps, program);
  return record;
}

void DriveRun(RunRecord& record, std::uint64_t max_ticks, std::size_t kept_path_steps,
              const RobotProgram* program) {
  record.shortest = ShortestSteps(record.model->MazeGrid);
  record.max_ticks = max_ticks;
  record.steps.Reset(kept_path_steps);
  record.program = program != nullptr;
  record.fault.reset();
  record.robot_log.clear();
  record.robot_log_left_out = 0;
  const core::StepSink on_step = [&](std::int32_t pass, core::Cell cell) {
    record.steps.Add(pass, cell);
  };
  const auto drive = [&](core::Robot& robot, const core::AnswerWait& wait) {
    core::Run run(*record.model);
    run.Start(robot);
    return core::DriveToEnd(run, max_ticks, on_step, wait);
  };
  core::DriveResult driven;
  if (program == nullptr) {
    core::BuiltInRobot robot;
    driven = drive(robot, {});
  } else {
    try {
      robot::ProgramRobot robot(program->argv, program->limits, program->containment);
      driven =
          drive(robot, [&](core::Run& asked) { return robot.AnswerRun(asked, *record.model); });
      EndProgram(robot, driven.fault.has_value(), record);
    } catch (const robot::StartError& e) {
      driven.end = core::DriveEnd::Fault;
      driven.fault = robot::NotStartableFault(e);
    } catch (const robot::SandboxError& e) {
      driven.end = core::DriveEnd::Fault;
      driven.fault = core::Fault{core::FaultKind::NotStartable, e.what(), {}};
    }
  }
  record.ticks = driven.ticks;
  record.pass1_ticks = driven.pass1_ticks;
  record.pass2_ticks = driven.pass2_ticks;
  record.fault = driven.fault;
  switch (driven.end) {
    case core::DriveEnd::Completed:
      record.outcome = Outcome::Completed;
      break;
    case core::DriveEnd::TickLimit:
      record.outcome = Outcome::TickLimit;
      break;
    case core::DriveEnd::Fault:
      record.outcome = Outcome::RobotFault;
      break;
  }
}

void FormatRunJson(std::string& line, const RunRecord& record) {
  line.clear();
  JsonWriter json(line);
  WriteHead(json, record);
  WritePaths(json, record, {});
  WriteTail(json, record);
}

void WriteRunJson(std::ostream& out, const RunRecord& record) {
  std::string text;
  JsonWriter json(text);
  const auto flush = [&] {
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    text.clear();
  };
  WriteHead(json, record);
  WritePaths(json, record, flush);
  WriteTail(json, record);
  flush();
}

std::string RunJson(const RunRecord& record) {
  std::string line;
  FormatRunJson(line, record);
  return line;
}

}  // namespace runner
