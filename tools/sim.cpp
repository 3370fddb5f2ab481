// The headless runner: the dialog's start, load and run, without a window.
#include "tools/sim.h"

#include <cstdio>

#include "core/board.h"
#include "core/run_controller.h"

namespace sim {
namespace {

// Answers the controller at once: timers always start, boxes close at once.
class ImmediateHost final : public core::RunHost {
 public:
  // Set by MessageBox during a tick and read by DriveRun, whose loop has no other sign that the
  // run is over.
  bool second_pass_done = false;

  void EnableButton(core::RunButton, bool) override {}
  // Nothing is scheduled: the id goes straight back as the timer's, and DriveRun supplies the
  // ticks by calling OnTimer itself.
  std::uintptr_t SetTimer(std::uintptr_t id, std::uint32_t) override { return id; }
  void KillTimer(std::uintptr_t) override {}
  // The end of the run is known by the exact text of the box; other boxes are ignored. If the
  // controller showed any other wording, every run would go on to the tick limit.
  void MessageBox(const std::string& text, const std::string&, std::uint32_t) override {
    if (text == core::SECOND_PASS_MESSAGE) second_pass_done = true;
  }
  void InvalidateClient() override {}
};

// The names become values in the JSON output, so renaming one changes what readers of that output
// see. A value outside the four gives "Unknown".
const char* HeadingName(core::Direction heading) {
  switch (heading) {
    case core::Direction::Up: return "Up";
    case core::Direction::Down: return "Down";
    case core::Direction::Right: return "Right";
    case core::Direction::Left: return "Left";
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

// An empty path gives "[]", and two cells give for example "[[0,0],[1,0]]".
void AppendPath(std::string& out, const std::vector<core::Cell>& path) {
  out += '[';
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (i != 0) out += ',';
    AppendCell(out, path[i]);
  }
  out += ']';
}

// An unset count becomes null, which keeps a pass that never finished apart from a number of
// ticks.
void AppendCount(std::string& out, const std::optional<std::uint64_t>& count) {
  out += count ? std::to_string(*count) : "null";
}

// Length of the UTF-8 sequence starting at text[i], or 0 when it is invalid.
std::size_t Utf8SequenceLength(const std::string& text, std::size_t i) {
  // Plain char may be signed, and then a byte such as 0xC3 would be negative and pass the ASCII
  // test below.
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length = 0;
  std::uint32_t min = 0;
  std::uint32_t code = 0;
  if (lead < 0x80) return 1;
  // The lead byte's top bits give the length and its low bits start the code point; min is the
  // smallest code point that needs that length. For C3 A9, 0xC3 & 0x1F is 3, and the loop makes (3
  // << 6) | 0x29 = 0xE9.
  if ((lead & 0xE0) == 0xC0) { length = 2; min = 0x80; code = lead & 0x1Fu; }
  else if ((lead & 0xF0) == 0xE0) { length = 3; min = 0x800; code = lead & 0x0Fu; }
  else if ((lead & 0xF8) == 0xF0) { length = 4; min = 0x10000; code = lead & 0x07u; }
  else return 0;
  // Keeps the loop below from reading past the end when the text stops in the middle of a
  // sequence.
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i + k) & 0x3Fu);
  }
  // Refuses overlong forms, values past the Unicode range and surrogates. C0 AF, for instance,
  // decodes to 0x2F, which is below the min of 0x80.
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

MazeRun RunMaze(const std::string& path, std::uint64_t max_ticks) {
  MazeRun run;
  core::Model& model = run.model;
  core::InitialiseModel(model);

  const files::LoadResult load = files::LoadMazeFile(model.MazeGrid, path);
  run.opened = load.opened;
  run.open_error = load.open_error;
  // Bad lines are only recorded. They do not stop the run, which goes ahead on the grid as loaded.
  run.errors = load.errors;
  if (run.opened && !load.read_error.empty()) {
    // Cut short by a read error or the size bound: not a maze to run.
    run.opened = false;
    run.open_error = load.read_error;
  }
  if (run.opened) DriveRun(run, max_ticks);
  return run;
}

void DriveRun(MazeRun& run, std::uint64_t max_ticks) {
  core::Model& model = run.model;
  ImmediateHost host;
  core::OnClickedStart(model, host);
  // With max_ticks 0, Start is still pressed but no tick runs. When the goal is reached on the
  // last tick allowed, the run still counts as completed.
  while (!host.second_pass_done && run.ticks < max_ticks) {
    // Read before the tick, because OnTimer may change RunPass, and the move belongs to the pass
    // in which the tick began.
    const std::int32_t pass = model.RunPass;
    core::OnTimer(model, host, model.TimerId);
    ++run.ticks;
    if (pass == 0) {
      // Reaching the goal ends the pass and puts the robot back on the start
      // within the same tick; the path records where the move led.
      const bool reached = model.RunPass == 1;
      run.pass1_path.push_back(reached ? core::GOAL_CELL : model.RobotCell);
      if (reached) run.pass1_ticks = run.ticks;
    } else {
      run.pass2_path.push_back(model.RobotCell);
      // Counts the second pass alone: if the first took 57 ticks and the run ends at tick 80, this
      // is 23.
      if (host.second_pass_done) run.pass2_ticks = run.pass2_path.size();
    }
  }
  run.completed = host.second_pass_done;
}

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const std::size_t length = Utf8SequenceLength(text, i);
    if (length == 0) {
      out += "\\ufffd";
      // Skips one byte only, so that reading picks up again at the next good sequence. E2 82 at
      // the end of the text therefore gives two replacement characters, one for each byte.
      ++i;
      continue;
    }
    if (length > 1) {
      out.append(text, i, length);
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
    i += length;
  }
  out += '"';
  return out;
}

// Writes the same keys in the same order for every run. opened and open_error are not among them,
// so a caller has to look at those itself.
std::string MazeRunJson(const std::string& file, const MazeRun& run) {
  const core::Model& model = run.model;
  std::string out = "{\"file\":" + JsonString(file) + ",\"maze\":[";
  // Each string is one row, with y choosing the row and x the character. Any cell value other than
  // CELL_OBSTACLE is written as 0.
  for (std::int32_t y = 0; y < core::GRID_SIZE; ++y) {
    if (y != 0) out += ',';
    std::string row;
    for (std::int32_t x = 0; x < core::GRID_SIZE; ++x) {
      row += model.MazeGrid[core::CellIndex({x, y})] == core::CELL_OBSTACLE ? '1' : '0';
    }
    out += JsonString(row);
  }
  out += "],\"errors\":[";
  for (std::size_t i = 0; i < run.errors.size(); ++i) {
    if (i != 0) out += ',';
    out += "{\"line\":" + std::to_string(run.errors[i].line) +
           ",\"message\":" + JsonString(run.errors[i].message) + '}';
  }
  out += "],\"completed\":";
  out += run.completed ? "true" : "false";
  out += ",\"ticks\":" + std::to_string(run.ticks) + ",\"pass1_ticks\":";
  AppendCount(out, run.pass1_ticks);
  out += ",\"pass2_ticks\":";
  AppendCount(out, run.pass2_ticks);
  out += ",\"robot\":";
  AppendCell(out, model.RobotCell);
  out += ",\"heading\":";
  out += JsonString(HeadingName(model.Heading));
  out += ",\"pass1_path\":";
  AppendPath(out, run.pass1_path);
  out += ",\"pass2_path\":";
  AppendPath(out, run.pass2_path);
  out += '}';
  return out;
}

}  // namespace sim
