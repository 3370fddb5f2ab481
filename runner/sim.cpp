// The headless runner: the dialog's start, load and run, without a window.
#include "runner/sim.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string_view>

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
  // A named robot's line has robot_error too, so that every line of a
  // league has the same keys, the built-in robot's as well.
  if (record.program || !record.robot_name.empty()) {
    json.Key("robot_error");
    if (record.fault) {
      json.String(record.fault->message);
    } else {
      json.Null();
    }
  }
  if (!record.robot_name.empty()) {
    json.Key("robot_name");
    json.String(record.robot_name);
  }
  json.EndObject();
}

// Writes to a transcript what passes between the run and the program, and
// keeps the step of the last record, for the end's.
class TranscriptSteps final : public robot::ProgramTap {
 public:
  explicit TranscriptSteps(robot::TranscriptWriter& writer) : writer_(writer) {}
  void Sent(std::uint64_t step, std::string_view line) override { writer_.Sent(Seen(step), line); }
  void Received(std::uint64_t step, std::string_view line) override {
    writer_.Received(Seen(step), line);
  }
  void Errors(std::uint64_t step, std::string_view bytes) override {
    writer_.Errors(Seen(step), bytes);
  }
  std::uint64_t Last() const { return last_; }

 private:
  std::uint64_t Seen(std::uint64_t step) {
    last_ = std::max(last_, step);
    return step;
  }
  robot::TranscriptWriter& writer_;
  std::uint64_t last_ = 0;
};

robot::RunEnding EndingOf(const core::DriveResult& driven) {
  switch (driven.end) {
    case core::DriveEnd::Completed:
      return {robot::RunEnding::How::Completed, {}};
    case core::DriveEnd::TickLimit:
      return {robot::RunEnding::How::TickLimit, {}};
    case core::DriveEnd::Fault:
      break;
  }
  return {robot::RunEnding::How::Fault, driven.fault.value_or(core::Fault{})};
}

}  // namespace

RunRecord RunMaze(const std::string& path, std::uint64_t max_ticks, std::size_t kept_path_steps,
                  const RobotProgram* program, const TranscriptOut* transcript) {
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
  if (record.opened) DriveRun(record, max_ticks, kept_path_steps, program, transcript);
  return record;
}

void DriveRun(RunRecord& record, std::uint64_t max_ticks, std::size_t kept_path_steps,
              const RobotProgram* program, const TranscriptOut* transcript) {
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
  std::optional<robot::TranscriptWriter> writer;
  if (transcript != nullptr) {
    robot::TranscriptHead head;
    head.maze_file = record.file;
    head.maze = record.model->MazeGrid;
    head.built_in = program == nullptr;
    head.robot_name = transcript->robot_name;
    head.command = transcript->command;
    if (program != nullptr) head.limits = program->limits;
    head.max_ticks = max_ticks;
    writer.emplace(*transcript->out, head, transcript->max_bytes);
  }
  std::uint64_t last_step = 0;
  core::DriveResult driven;
  if (program == nullptr) {
    core::BuiltInRobot built_in;
    if (writer) {
      robot::TranscribedRobot robot(built_in, *writer);
      driven = drive(robot, {});
      last_step = robot.Moves();
    } else {
      driven = drive(built_in, {});
    }
  } else {
    std::optional<TranscriptSteps> tap;
    if (writer) tap.emplace(*writer);
    try {
      robot::ProgramRobot robot(program->argv, program->limits, program->containment,
                                tap ? &*tap : nullptr);
      driven =
          drive(robot, [&](core::Run& asked) { return robot.AnswerRun(asked, *record.model); });
      const auto error_bytes = [&robot] {
        const robot::ErrorLog& errors = robot.Process().Errors();
        return errors.LeftOut() + errors.Kept().size();
      };
      // The robot told its tap all it had read; what comes while it ends
      // goes to the transcript here, before the end.
      const std::uint64_t told = error_bytes();
      EndProgram(robot, driven.fault.has_value(), record);
      if (tap) {
        const std::string_view kept = robot.Process().Errors().Kept();
        const std::size_t fresh =
            static_cast<std::size_t>(std::min<std::uint64_t>(error_bytes() - told, kept.size()));
        if (fresh != 0) tap->Errors(tap->Last(), kept.substr(kept.size() - fresh));
      }
    } catch (const robot::StartError& e) {
      driven.end = core::DriveEnd::Fault;
      driven.fault = robot::NotStartableFault(e);
    } catch (const robot::SandboxError& e) {
      driven.end = core::DriveEnd::Fault;
      driven.fault = core::Fault{core::FaultKind::NotStartable, e.what(), {}};
    }
    if (tap) last_step = tap->Last();
  }
  if (writer) writer->End(last_step, EndingOf(driven));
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
