// The robot protocol as plain code: the lines Kestrune writes, the splitting
// and parsing of what the robot answers, the session that says what comes
// next, and the texts of every fault. Nothing here starts or reads a process.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/model.h"
#include "core/robot.h"

namespace robot {

// The version Kestrune writes in its first line; a change that breaks a
// robot written against it gets a new number.
inline constexpr int PROTOCOL_VERSION = 1;

// The longest line a robot may write, its line feed and a carriage return
// before it not counted.
inline constexpr std::size_t MAX_LINE_BYTES = 4096;

// How long the robot may take for `ready`, and by default from a `sense` to
// its move, however many `map` lines come between.
inline constexpr std::chrono::milliseconds READY_TIME_LIMIT{10000};
inline constexpr std::chrono::milliseconds DEFAULT_MOVE_TIME_LIMIT{2000};

// What Kestrune writes, each line with its line feed.
std::string HelloLine();  // "kestrune 1 size 16 16 start 0 15 goal 12 3"
std::string PassLine(int pass);
std::string EndLine();

// The protocol's order of the four directions, in which a `sense` line
// tells the robot's neighbours.
inline constexpr std::array<core::Direction, 4> PROTOCOL_ORDER{
    core::Direction::Up, core::Direction::Right, core::Direction::Down, core::Direction::Left};

// A `sense` line: the robot's cell and what its neighbours hold, in
// PROTOCOL_ORDER, each `0` (free), `1` (obstacle) or `-` (off the board).
std::string SenseLine(core::Cell robot, const core::Surroundings& around);

// The robot's answers.
struct Ready {
  std::string name;  // empty when the robot gave none
  friend bool operator==(const Ready&, const Ready&) = default;
};
struct MapValue {
  core::Cell cell;
  std::int32_t value = 0;  // 0 to 253, or CELL_OPEN when the robot forgets the cell
  friend bool operator==(const MapValue&, const MapValue&) = default;
};
struct Moved {
  core::Direction move = core::Direction::Stay;
  friend bool operator==(const Moved&, const Moved&) = default;
};
using Answer = std::variant<Ready, MapValue, Moved>;

// The answer a line holds, or nothing when the line is not in the protocol.
std::optional<Answer> ParseAnswer(std::string_view line);

// One line of the robot's output. A line longer than MAX_LINE_BYTES comes
// out as its first MAX_LINE_BYTES bytes with `too_long` set.
struct Line {
  std::string text;
  bool too_long = false;
  friend bool operator==(const Line&, const Line&) = default;
};

// Cuts the robot's output into lines. A line feed ends a line and a carriage
// return just before it is dropped. The part of a line past MAX_LINE_BYTES is
// read past, not kept, so an endless line takes no more memory than a long
// one, and comes out as soon as it is too long, before its line feed; the
// next line starts after that line feed.
class LineSplitter {
 public:
  void Feed(std::string_view bytes);
  // The next whole line fed, oldest first.
  std::optional<Line> Next();

 private:
  std::deque<Line> lines_;
  std::string partial_;    // the line so far, at most MAX_LINE_BYTES + 1 bytes
  bool skipping_ = false;  // past MAX_LINE_BYTES: the rest of the line is dropped
  bool told_ = false;      // the line being dropped is in lines_ already
};

// What the session makes of a line, of the time running out, or nothing when
// the session is over (after `end` or a fault).
struct Fault {
  std::string message;
  friend bool operator==(const Fault&, const Fault&) = default;
};
using Event = std::variant<std::monostate, Ready, MapValue, Moved, Fault>;

struct TimeLimits {
  std::chrono::milliseconds ready = READY_TIME_LIMIT;
  std::chrono::milliseconds move = DEFAULT_MOVE_TIME_LIMIT;
};

// What the session waits for: nothing (between steps, before the greeting
// and when over), `ready`, or the answer to a `sense`.
enum class Expect { Nothing, Ready, MapOrMove };

// One conversation with a robot. Each writing call returns the line to write
// and moves the session on; calling one out of order (a sense before the
// greeting was answered, anything after `end`) throws std::logic_error.
// The session reads no clock: the caller runs the time limit that
// TimeLimit() gives from the line that set it and calls TimeUp() when it ends.
class Session {
 public:
  explicit Session(TimeLimits limits = {});

  std::string Hello();
  std::string Pass(int pass);  // 1 or 2: the model's RunPass plus one
  std::string Sense(core::Cell robot, const core::Surroundings& around);
  std::string End();

  Event Take(const Line& line);
  Event TimeUp();

  Expect Expected() const { return expect_; }
  // The limit running while an answer is expected, none otherwise.
  std::optional<std::chrono::milliseconds> TimeLimit() const;
  bool Over() const { return over_; }

 private:
  Event Fail(std::string message);

  TimeLimits limits_;
  Expect expect_ = Expect::Nothing;
  bool greeted_ = false;  // the greeting was written
  bool ready_ = false;    // and answered
  bool over_ = false;
};

// The fault messages, each one English sentence ending with a full stop.
std::string ObstacleMessage(core::Cell cell);
std::string OffBoardMessage(core::Cell cell);
std::string NoAnswerMessage(std::chrono::milliseconds limit);
std::string RefusedLineMessage(std::string_view line);
std::string LongLineMessage(std::string_view first_bytes);
std::string OutOfTurnMessage(std::string_view line, Expect expected);
std::string ExitMessage(int status);
std::string SignalMessage(int signal);
std::string OutputClosedMessage();
std::string InputClosedMessage();
std::string CannotStartMessage(std::string_view program, int error);

// A line as a message quotes it: at most QUOTED_CHARACTERS characters, then
// "..." when it was cut; backslashes, double quotes, control bytes and bytes
// that are not UTF-8 escaped (\\, \", \t, \xHH), so that the quote is one
// line of printable text.
inline constexpr std::size_t QUOTED_CHARACTERS = 80;
std::string Quote(std::string_view line);

// The last lines of the robot's standard error, for a fault's message: at
// most ERROR_TAIL_LINES lines and ERROR_TAIL_BYTES bytes, control bytes and
// bytes that are not UTF-8 escaped, each line ended by a line feed but the
// last. Empty when the log holds nothing but white space.
inline constexpr std::size_t ERROR_TAIL_LINES = 10;
inline constexpr std::size_t ERROR_TAIL_BYTES = 2048;
std::string ErrorTail(std::string_view log);
// `message`, then on the lines after it the tail of `log`, when there is any.
std::string WithErrorTail(std::string message, std::string_view log);

}  // namespace robot
