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
#include <utility>
#include <variant>
#include <vector>

#include "core/fault.h"
#include "core/marks.h"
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

// The robot's moves, by their words.
inline constexpr std::array<std::pair<std::string_view, core::Direction>, 5> MOVE_WORDS{{
    {"up", core::Direction::Up},
    {"right", core::Direction::Right},
    {"down", core::Direction::Down},
    {"left", core::Direction::Left},
    {"stay", core::Direction::Stay},
}};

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
// The robot's own marks (`color X Y NAME`, `text X Y WORD`), which it may
// write where it may write `map` lines; `-` clears the cell's mark.
struct ColourMark {
  core::Cell cell;
  core::MarkColour colour = core::MarkColour::None;  // None clears
  friend bool operator==(const ColourMark&, const ColourMark&) = default;
};
struct TextMark {
  core::Cell cell;
  std::string text;  // 1 to MARK_TEXT_CHARACTERS printable ASCII characters; empty clears
  friend bool operator==(const TextMark&, const TextMark&) = default;
};
using Answer = std::variant<Ready, MapValue, Moved, ColourMark, TextMark>;

// The answer a line holds, or nothing when the line is not in the protocol.
std::optional<Answer> ParseAnswer(std::string_view line);

// For a line that ParseAnswer refuses, the sentence that tells the robot's
// author what is wrong with it: the word of a `map`, `color` or `text` line
// that is wrong and what it may be; that the line differs from a protocol
// line only by case or by spaces at its ends; otherwise that standard
// output is for the protocol alone.
std::string RefusedLineHint(std::string_view line);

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
  std::string hint{};  // a sentence on the common mistake behind it; may be empty
  friend bool operator==(const Fault&, const Fault&) = default;
};
using Event = std::variant<std::monostate, Ready, MapValue, Moved, ColourMark, TextMark, Fault>;

struct TimeLimits {
  std::chrono::milliseconds ready = READY_TIME_LIMIT;
  std::chrono::milliseconds move = DEFAULT_MOVE_TIME_LIMIT;
};

// What the session waits for: nothing (between steps, before the greeting
// and when over), `ready`, or the answer to a `sense` (map lines and marks,
// then a move).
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
  Event Fail(std::string message, std::string hint = {});

  TimeLimits limits_;
  Expect expect_ = Expect::Nothing;
  bool greeted_ = false;  // the greeting was written
  bool ready_ = false;    // and answered
  bool over_ = false;
};

// Which message a line out of place gets, first match first: a line longer
// than MAX_LINE_BYTES says so; any other line but `ready` in answer to the
// greeting gets OutOfTurnMessage (with the refused line's hint when it is
// not in the protocol); any other line not in the protocol gets
// RefusedLineMessage and its hint; a line of the protocol out of its turn
// gets OutOfTurnMessage.
//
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

// The second sentence of the greeting's time limit: why a robot that did
// write `ready` may not have been heard.
std::string NoReadyHint();

// A fault's message with its hint as the second sentence, before the lines
// of standard error that may follow the first: what the window's box, the
// report and the transcript show. The message alone when there is no hint.
std::string WithHint(const core::Fault& fault);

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
