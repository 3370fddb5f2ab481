// The transcript of a run: every line Kestrune and the robot exchanged, the
// robot's standard error and the mazes it ran on, as a text file that a
// replay needs nothing else to play. Written by the runner and the window,
// read back by the replay.
//
// Format, version 1. Lines end with a line feed (a carriage return before
// it is dropped on reading). The head comes first:
//
//   kestrune-transcript 1
//   maze FILE               the maze file's path; `maze` alone when the maze
//   0000000000000000        has no file; then the maze itself, 16 rows from
//   ...                     the top, 16 cells each from the left, `1` for an
//                           obstacle and `0` for a free cell
//   robot built-in          or `robot program NAME` (NAME may be empty: the
//                           name known when the run began)
//   command COMMAND         a program's command, as the user wrote it
//   limits ready MS move MS a program's time limits in milliseconds
//   ticks N                 optional: the most ticks the run was allowed
//
// Then one record a line, each opening with its step, the number of moves
// the run had made when the record was made:
//
//   STEP > LINE             a line Kestrune wrote to the robot
//   STEP < LINE             a line the robot wrote to Kestrune
//   STEP ! LINE             a line of the robot's standard error
//   STEP maze FILE          a maze loaded during the run (`maze` alone when
//                           it has no file), the whole board after the load
//                           in 16 rows on the lines after
//   STEP omitted from FIRST map N error N mark N
//                           what the size bound left out, and the step of
//                           the first line left out; just before the end
//   STEP end completed      how the run ended: the second pass reached the
//   STEP end stopped        goal, it was stopped, its ticks ran out, or the
//   STEP end ticks          robot failed (KIND: obstacle, off-board,
//   STEP end fault KIND MESSAGE   time-limit, protocol, ended, not-startable)
//
// The built-in robot speaks no protocol, but its run is written as if it had:
// `> pass 1` and `> pass 2`, `> sense ...` before each move and the move
// (`< up`, ...) after it.
// A transcript may stop without an end record: its run was still going.
//
// Text (lines, names, paths, commands, messages) is written as it is, except
// that a backslash becomes `\\` and a control byte, DEL or a byte that is not
// part of valid UTF-8 becomes `\xHH` (upper-case hexadecimal); the reader
// undoes both, so that any bytes round trip and the file stays text. A line
// of standard error longer than MAX_LINE_BYTES is written in pieces of that
// size.
//
// The size bound: the head, the lines Kestrune wrote, the robot's `ready`,
// its moves, any other line it wrote (which is a fault) and the end are
// always written, so a trimmed transcript still replays the robot's way and
// how the run ended. The robot's `map` lines and its standard error are
// written while the file stays below three quarters of the bound; its marks
// (`color`, `text`), which change the picture, while it stays below the
// bound. What was left out is counted in the `omitted` record.
//
// A reader of version 1 refuses any other version, any line it does not know
// and a line longer than 64 KiB (no writer makes one); a change to the format
// gets a new number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/fault.h"
#include "core/model.h"
#include "core/robot.h"
#include "robot/protocol.h"

namespace robot {

inline constexpr int TRANSCRIPT_VERSION = 1;
// The bound a writer keeps by default: far above what a run of the runner's
// default ticks needs for its senses and moves.
inline constexpr std::size_t DEFAULT_TRANSCRIPT_BYTES = 4 * 1024 * 1024;

struct TranscriptHead {
  std::string maze_file;  // empty when the maze has no file
  core::Grid maze{};      // CELL_OBSTACLE on the obstacles; read back as a fresh board
  bool built_in = true;
  std::string robot_name;  // a program's
  std::string command;     // a program's
  TimeLimits limits;       // a program's
  std::optional<std::uint64_t> max_ticks;
  friend bool operator==(const TranscriptHead& a, const TranscriptHead& b) {
    return a.maze_file == b.maze_file && a.maze == b.maze && a.built_in == b.built_in &&
           a.robot_name == b.robot_name && a.command == b.command &&
           a.limits.ready == b.limits.ready && a.limits.move == b.limits.move &&
           a.max_ticks == b.max_ticks;
  }
};

// The records, one a line (a maze load takes 17).
struct SentLine {
  std::string text;  // without its line feed
  friend bool operator==(const SentLine&, const SentLine&) = default;
};
struct ReceivedLine {
  std::string text;
  friend bool operator==(const ReceivedLine&, const ReceivedLine&) = default;
};
struct ErrorLine {
  std::string text;
  friend bool operator==(const ErrorLine&, const ErrorLine&) = default;
};
struct MazeLoad {
  std::string file;
  core::Grid maze{};
  friend bool operator==(const MazeLoad&, const MazeLoad&) = default;
};
struct Omitted {
  std::uint64_t from = 0;  // the step of the first line left out
  std::uint64_t map = 0;
  std::uint64_t error = 0;
  std::uint64_t mark = 0;
  friend bool operator==(const Omitted&, const Omitted&) = default;
};
struct RunEnding {
  enum class How { Completed, Stopped, TickLimit, Fault };
  How how = How::Completed;
  core::Fault fault;  // for Fault: its kind and message (the cell is not written)
  friend bool operator==(const RunEnding&, const RunEnding&) = default;
};
using RecordBody = std::variant<SentLine, ReceivedLine, ErrorLine, MazeLoad, Omitted, RunEnding>;

struct Record {
  std::uint64_t step = 0;
  RecordBody body;
  friend bool operator==(const Record&, const Record&) = default;
};

struct Transcript {
  TranscriptHead head;
  std::vector<Record> records;
  // The line of the file each record began on, for the replay's messages;
  // empty for a transcript made in memory.
  std::vector<std::size_t> record_lines;
};

// A transcript that cannot be read, or whose records contradict each other;
// what() is "line N: what is wrong".
class TranscriptError : public std::runtime_error {
 public:
  TranscriptError(std::size_t line, const std::string& what);
  std::size_t Line() const { return line_; }

 private:
  std::size_t line_;
};

// Reads a whole transcript. Throws TranscriptError.
Transcript ReadTranscript(std::istream& in);

// Writes the head at once and each record as it is given, keeping the size
// bound (above). The caller checks the stream for a failed write.
class TranscriptWriter {
 public:
  TranscriptWriter(std::ostream& out, const TranscriptHead& head,
                   std::size_t max_bytes = DEFAULT_TRANSCRIPT_BYTES);

  // Any record; an error line longer than MAX_LINE_BYTES goes in pieces,
  // and RunEnding closes the transcript (Finish, then the end record).
  void Write(const Record& record);
  void Sent(std::uint64_t step, std::string_view line);  // a trailing line feed is dropped
  void Received(std::uint64_t step, std::string_view line);
  // Bytes of the robot's standard error as they came: whole lines are
  // written, the rest waits for its line feed (or Finish).
  void Errors(std::uint64_t step, std::string_view bytes);
  void MazeLoaded(std::uint64_t step, std::string_view file, const core::Grid& maze);
  void End(std::uint64_t step, const RunEnding& ending);
  // Writes the standard error still waiting for a line feed and, when the
  // bound left something out, the omitted record, for a transcript closed
  // while its run goes on. Once only, and nothing is written after it; End
  // calls it.
  void Finish(std::uint64_t step);

  std::size_t BytesWritten() const { return written_; }

 private:
  enum class Class { Kept, Trimmable, Mark };
  static Class ClassOf(const Record& record);
  void Put(const Record& record);
  void PutError(std::uint64_t step, std::string_view text);

  std::ostream& out_;
  std::size_t max_bytes_;
  std::size_t written_ = 0;
  std::string partial_error_;
  std::uint64_t partial_step_ = 0;
  Omitted omitted_;
  bool left_out_ = false;
  bool finished_ = false;
};

// A robot that answers at once (the built-in one), with its passes, senses
// and moves written to a transcript as the protocol would have them.
class TranscribedRobot final : public core::Robot {
 public:
  TranscribedRobot(core::Robot& robot, TranscriptWriter& writer) : robot_(robot), writer_(writer) {}

  void BeginPass(const core::Model& model, core::Grid& map, std::int32_t pass) override;
  core::Reply Ask(const core::Model& model, core::Grid& map) override;
  std::optional<std::string> BlockedMove(core::FaultKind kind, core::Cell to) override {
    return robot_.BlockedMove(kind, to);
  }
  void EndRun() override { robot_.EndRun(); }

  // The moves made so far: the step of the next record.
  std::uint64_t Moves() const { return moves_; }

 private:
  core::Robot& robot_;
  TranscriptWriter& writer_;
  std::uint64_t moves_ = 0;
};

// The protocol's word for a move ("up", ..., "stay").
std::string_view MoveWord(core::Direction move);

}  // namespace robot
