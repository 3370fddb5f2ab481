// The headless runner: the dialog's start, load and run, without a window.
#include "runner/sim.h"

#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "core/board.h"
#include "core/built_in_robot.h"
#include "core/drive.h"
#include "core/run.h"
#include "core/utf8.h"
#include "robot/program_robot.h"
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

void AppendCell(std::string& out, core::Cell cell) {
  out += '[';
  out += std::to_string(cell.x);
  out += ',';
  out += std::to_string(cell.y);
  out += ']';
}

void AppendPath(std::string& out, const std::vector<core::Cell>& path) {
  out += '[';
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (i != 0) out += ',';
    AppendCell(out, path[i]);
  }
  out += ']';
}

// A cell of a program's run, which is always on the board, as one byte.
unsigned char CellByte(core::Cell cell) {
  return static_cast<unsigned char>(core::CellIndex(cell));
}
core::Cell ByteCell(int byte) { return {byte / core::GRID_SIZE, byte % core::GRID_SIZE}; }

// The steps of a program's run from its file, to `on_step`: the first
// pass1_ticks of them in pass 0, the rest in pass 1.
void ReplayStepFile(const MazeRun& run, const StepSink& on_step) {
  std::FILE* file = run.step_file.get();
  std::rewind(file);
  const std::uint64_t first_pass = run.pass1_ticks.value_or(run.ticks);
  std::uint64_t step = 0;
  for (int byte; (byte = std::getc(file)) != EOF; ++step) {
    on_step(step < first_pass ? 0 : 1, ByteCell(byte));
  }
}

// The two path fields of a run that kept no paths: the run is driven again
// and each step goes out as it is made, through a buffer of bounded size.
void StreamPaths(std::ostream& out, const MazeRun& run) {
  constexpr std::size_t FLUSH_AT = 1 << 16;
  std::string buffer = ",\"pass1_path\":[";
  std::int32_t pass = 0;
  bool first = true;
  const StepSink on_step = [&](std::int32_t step_pass, core::Cell cell) {
    if (step_pass != pass) {
      buffer += "],\"pass2_path\":[";
      pass = step_pass;
      first = true;
    }
    if (!first) buffer += ',';
    first = false;
    AppendCell(buffer, cell);
    if (buffer.size() >= FLUSH_AT) {
      out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
      buffer.clear();
    }
  };
  if (run.step_file) {
    ReplayStepFile(run, on_step);
  } else {
    core::Model model = run.start;
    Drive(model, run.max_ticks, on_step);
  }
  if (pass == 0) buffer += "],\"pass2_path\":[";
  buffer += ']';
  out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
}

void AppendCount(std::string& out, const std::optional<std::uint64_t>& count) {
  out += count ? std::to_string(*count) : "null";
}

}  // namespace

MazeRun RunMaze(const std::string& path, std::uint64_t max_ticks, std::size_t kept_path_steps,
                const RobotProgram* program) {
  MazeRun run;
  core::Model& model = run.model;
  core::InitialiseModel(model);

  const files::LoadResult load = files::LoadMazeFile(model.MazeGrid, path);
  run.opened = load.opened;
  run.open_error = load.open_error;
  run.errors = load.errors;
  if (run.opened && !load.read_error.empty()) {
    // Cut short by a read error or the size bound: not a maze to run.
    run.opened = false;
    run.open_error = load.read_error;
  }
  if (run.opened) DriveRun(run, max_ticks, kept_path_steps, program);
  return run;
}

RunEnd Drive(core::Model& model, std::uint64_t max_ticks, const StepSink& on_step,
             robot::ProgramRobot* program) {
  core::BuiltInRobot built_in;
  core::Robot& robot = program != nullptr ? static_cast<core::Robot&>(*program) : built_in;
  core::Run run(model);
  run.Start(robot);
  core::AnswerWait wait;
  if (program != nullptr) wait = [&](core::Run& asked) { return program->AnswerRun(asked, model); };
  const core::DriveResult driven = core::DriveToEnd(run, max_ticks, on_step, wait);
  RunEnd end;
  end.completed = driven.end == core::DriveEnd::Completed;
  end.ticks = driven.ticks;
  end.pass1_ticks = driven.pass1_ticks;
  end.pass2_ticks = driven.pass2_ticks;
  end.fault = driven.fault;
  return end;
}

namespace {

// The program's end after its run: a second to end by itself after `end`
// (none after a fault), then the polite signal and, a second later, the
// forced one; then its standard error, drained to the last byte.
void EndProgram(robot::ProgramRobot& program, bool failed, MazeRun& run) {
  robot::ChildProcess& process = program.Process();
  if (!failed) process.WaitForExit(std::chrono::steady_clock::now() + std::chrono::seconds(1));
  process.End(std::chrono::seconds(1));
  run.robot_log = process.Errors().Kept();
  run.robot_log_left_out = process.Errors().LeftOut();
}

}  // namespace

void DriveRun(MazeRun& run, std::uint64_t max_ticks, std::size_t kept_path_steps,
              const RobotProgram* program) {
  run.start = run.model;
  run.max_ticks = max_ticks;
  run.paths_kept = true;
  run.pass1_path.clear();
  run.pass2_path.clear();
  run.program = program != nullptr;
  run.robot_error.reset();
  run.robot_log.clear();
  run.robot_log_left_out = 0;
  run.step_file.reset();
  std::size_t steps = 0;
  const StepSink on_step = [&](std::int32_t pass, core::Cell cell) {
    if (run.step_file) {
      std::putc(CellByte(cell), run.step_file.get());
      return;
    }
    if (!run.paths_kept) return;
    if (++steps > kept_path_steps) {
      run.paths_kept = false;
      // The built-in robot's run is driven again for its line; a program's
      // goes on in a file.
      if (program != nullptr) {
        run.step_file.reset(std::tmpfile(), &std::fclose);
        if (!run.step_file) throw std::runtime_error("cannot make a file for a long run's steps");
        for (const std::vector<core::Cell>* path : {&run.pass1_path, &run.pass2_path}) {
          for (const core::Cell c : *path) std::putc(CellByte(c), run.step_file.get());
        }
        std::putc(CellByte(cell), run.step_file.get());
      }
      std::vector<core::Cell>().swap(run.pass1_path);
      std::vector<core::Cell>().swap(run.pass2_path);
      return;
    }
    (pass == 0 ? run.pass1_path : run.pass2_path).push_back(cell);
  };
  RunEnd end;
  if (program == nullptr) {
    end = Drive(run.model, max_ticks, on_step);
  } else {
    try {
      robot::ProgramRobot robot(program->argv, program->limits);
      end = Drive(run.model, max_ticks, on_step, &robot);
      EndProgram(robot, end.fault.has_value(), run);
    } catch (const robot::StartError& e) {
      end.fault = robot::NotStartableFault(e);
    }
    if (run.step_file && std::ferror(run.step_file.get()) != 0) {
      throw std::runtime_error("cannot write a long run's steps to a file");
    }
  }
  run.completed = end.completed;
  run.ticks = end.ticks;
  run.pass1_ticks = end.pass1_ticks;
  run.pass2_ticks = end.pass2_ticks;
  if (end.fault) run.robot_error = end.fault->message;
}

namespace {

// `text` as a JSON string literal, quotes included, at the end of `out`.
void AppendJsonString(std::string& out, const std::string& text) {
  out += '"';
  // Bytes that stand for themselves are copied a run at a time, from `plain`
  // up to the next byte that needs an escape or a replacement.
  std::size_t plain = 0;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
      ++i;
      continue;
    }
    const std::size_t length = core::DecodeUtf8(text, i).length;
    if (length > 1) {
      i += length;
      continue;
    }
    out.append(text, plain, i - plain);
    if (length == 0) {
      out += "\\ufffd";
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    }
    plain = ++i;
  }
  out.append(text, plain, text.size() - plain);
  out += '"';
}

// The line up to the paths: from the file's name to the robot's heading.
void AppendHead(std::string& text, const std::string& file, const MazeRun& run) {
  const core::Model& model = run.model;
  text += "{\"file\":";
  AppendJsonString(text, file);
  text += ",\"maze\":[";
  for (std::int32_t y = 0; y < core::GRID_SIZE; ++y) {
    text += y == 0 ? "\"" : ",\"";
    for (std::int32_t x = 0; x < core::GRID_SIZE; ++x) {
      text += model.MazeGrid[core::CellIndex({x, y})] == core::CELL_OBSTACLE ? '1' : '0';
    }
    text += '"';
  }
  text += "],\"errors\":[";
  for (std::size_t i = 0; i < run.errors.size(); ++i) {
    text += i == 0 ? "{\"line\":" : ",{\"line\":";
    text += std::to_string(run.errors[i].line);
    text += ",\"message\":";
    AppendJsonString(text, run.errors[i].message);
    text += '}';
  }
  text += "],\"completed\":";
  text += run.completed ? "true" : "false";
  text += ",\"ticks\":";
  text += std::to_string(run.ticks);
  text += ",\"pass1_ticks\":";
  AppendCount(text, run.pass1_ticks);
  text += ",\"pass2_ticks\":";
  AppendCount(text, run.pass2_ticks);
  text += ",\"robot\":";
  AppendCell(text, model.RobotCell);
  text += ",\"heading\":\"";
  text += HeadingName(model.Heading);
  text += '"';
}

// The line after the paths.
void AppendTail(std::string& text, const MazeRun& run) {
  text += ",\"shortest\":";
  const std::optional<std::uint32_t> shortest = ShortestSteps(run.model.MazeGrid);
  text += shortest ? std::to_string(*shortest) : "null";
  if (run.program) {
    text += ",\"robot_error\":";
    if (run.robot_error) {
      AppendJsonString(text, *run.robot_error);
    } else {
      text += "null";
    }
  }
  text += '}';
}

}  // namespace

std::string JsonString(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 2);
  AppendJsonString(out, text);
  return out;
}

void FormatMazeRunJson(std::string& line, const std::string& file, const MazeRun& run) {
  line.clear();
  AppendHead(line, file, run);
  line += ",\"pass1_path\":";
  AppendPath(line, run.pass1_path);
  line += ",\"pass2_path\":";
  AppendPath(line, run.pass2_path);
  AppendTail(line, run);
}

void WriteMazeRunJson(std::ostream& out, const std::string& file, const MazeRun& run) {
  std::string text;
  if (run.paths_kept) {
    FormatMazeRunJson(text, file, run);
    out << text;
    return;
  }
  AppendHead(text, file, run);
  out << text;
  StreamPaths(out, run);
  text.clear();
  AppendTail(text, run);
  out << text;
}

std::string MazeRunJson(const std::string& file, const MazeRun& run) {
  std::ostringstream out;
  WriteMazeRunJson(out, file, run);
  return std::move(out).str();
}

}  // namespace runner
