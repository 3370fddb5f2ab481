// The robot protocol: lines, parsing, the session and the fault messages.
#include "robot/protocol.h"

#include <string.h>  // sigdescr_np, strerrordesc_np

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

#include "core/utf8.h"

namespace robot {

namespace {

std::string CellText(core::Cell cell) {
  return std::to_string(cell.x) + " " + std::to_string(cell.y);
}

// The escaped form of the character at s[i], appended to `out`; returns the
// number of bytes of `s` it took.
std::size_t EscapeOne(std::string_view s, std::size_t i, bool quotes, std::string& out) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  const auto c = static_cast<unsigned char>(s[i]);
  if (c == '\\' || (quotes && c == '"')) {
    out += '\\';
    out += static_cast<char>(c);
    return 1;
  }
  if (c == '\t') {
    out += "\\t";
    return 1;
  }
  if (c >= 0x20 && c < 0x7F) {
    out += static_cast<char>(c);
    return 1;
  }
  if (c >= 0x80) {
    if (const std::size_t length = core::DecodeUtf8(s, i).length; length != 0) {
      out.append(s.substr(i, length));
      return length;
    }
  }
  out += "\\x";
  out += HEX[c >> 4];
  out += HEX[c & 0x0F];
  return 1;
}

// `s` escaped whole, with the offset in the result at which each character
// of `s` begins, so that it can be cut between characters.
std::string Escape(std::string_view s, bool quotes, std::vector<std::size_t>* starts = nullptr) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    if (starts != nullptr) starts->push_back(out.size());
    i += EscapeOne(s, i, quotes, out);
  }
  return out;
}

// A decimal number in its usual form (no sign, no leading zero) up to `max`.
std::optional<std::int32_t> ParseNumber(std::string_view word, std::int32_t max) {
  if (word.empty() || word.size() > 3 || (word.size() > 1 && word[0] == '0')) return std::nullopt;
  std::int32_t value = 0;
  for (const char c : word) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > max) return std::nullopt;
  return value;
}

// Words separated by single spaces; nothing when a word is empty (two
// spaces, or a space at either end).
std::optional<std::vector<std::string_view>> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t from = 0;
  for (;;) {
    const std::size_t space = line.find(' ', from);
    const std::string_view word = line.substr(from, space - from);
    if (word.empty()) return std::nullopt;
    words.push_back(word);
    if (space == std::string_view::npos) return words;
    from = space + 1;
  }
}

// The largest distance a map line may give.
constexpr std::int32_t MAX_MAP = 253;

// Printable ASCII but the space, 1 to MARK_TEXT_CHARACTERS of them.
bool IsMarkText(std::string_view text) {
  if (text.empty() || text.size() > core::MARK_TEXT_CHARACTERS) return false;
  return std::all_of(text.begin(), text.end(), [](char c) { return c > ' ' && c < 0x7F; });
}

// For a number written with a sign or a leading zero: the form numbers
// must take; nothing for any other word.
std::string NumberForm(std::string_view word) {
  const bool marked = word.size() > 1 && (word[0] == '+' || word[0] == '-' || word[0] == '0');
  const bool digits = std::all_of(word.begin() + (marked && word[0] != '0' ? 1 : 0), word.end(),
                                  [](char c) { return c >= '0' && c <= '9'; });
  return marked && digits ? " written without a sign or leading zeros" : "";
}

bool HasControlByte(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return true;
  }
  return false;
}

std::string Plural(long long n, const char* unit) {
  return std::to_string(n) + " " + unit + (n == 1 ? "" : "s");
}

}  // namespace

std::string HelloLine() {
  return "kestrune " + std::to_string(PROTOCOL_VERSION) + " size " +
         std::to_string(core::GRID_SIZE) + " " + std::to_string(core::GRID_SIZE) + " start " +
         CellText(core::START_CELL) + " goal " + CellText(core::GOAL_CELL) + "\n";
}

std::string PassLine(int pass) { return "pass " + std::to_string(pass) + "\n"; }

std::string EndLine() { return "end\n"; }

std::string SenseLine(core::Cell robot, const core::Surroundings& around) {
  std::string line = "sense " + CellText(robot);
  for (const core::Direction d : PROTOCOL_ORDER) {
    const core::Sight sight = around[static_cast<std::size_t>(d)];
    line += sight == core::Sight::Free ? " 0" : sight == core::Sight::Obstacle ? " 1" : " -";
  }
  return line + "\n";
}

std::optional<Answer> ParseAnswer(std::string_view line) {
  for (const auto& [word, move] : MOVE_WORDS) {
    if (line == word) return Moved{move};
  }
  if (line == "ready") return Ready{};
  if (line.starts_with("ready ")) {
    const std::string_view name = line.substr(6);
    if (name.empty() || HasControlByte(name)) return std::nullopt;
    return Ready{std::string(name)};
  }
  const auto words = Words(line);
  if (!words || words->size() != 4) return std::nullopt;
  const std::string_view kind = (*words)[0];
  const std::string_view last = (*words)[3];
  const auto x = ParseNumber((*words)[1], core::GRID_SIZE - 1);
  const auto y = ParseNumber((*words)[2], core::GRID_SIZE - 1);
  if (!x || !y) return std::nullopt;
  const core::Cell cell{*x, *y};
  if (kind == "map") {
    const auto value = last == "-" ? std::optional(core::CELL_OPEN) : ParseNumber(last, MAX_MAP);
    if (!value) return std::nullopt;
    return MapValue{cell, *value};
  }
  if (kind == "color") {
    if (last == "-") return ColourMark{cell, core::MarkColour::None};
    const std::optional<core::MarkColour> colour = core::MarkColourNamed(last);
    if (!colour) return std::nullopt;
    return ColourMark{cell, *colour};
  }
  if (kind == "text") {
    if (last == "-") return TextMark{cell, {}};
    if (!IsMarkText(last)) return std::nullopt;
    return TextMark{cell, std::string(last)};
  }
  return std::nullopt;
}

std::string RefusedLineHint(std::string_view line) {
  // The same line without spaces at its ends and with its first word in
  // lower case.
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  std::string_view trimmed = line;
  while (!trimmed.empty() && blank(trimmed.front())) trimmed.remove_prefix(1);
  while (!trimmed.empty() && blank(trimmed.back())) trimmed.remove_suffix(1);
  std::string mended(trimmed);
  const std::size_t first_end = std::min(mended.find(' '), mended.size());
  for (std::size_t i = 0; i < first_end; ++i) {
    if (mended[i] >= 'A' && mended[i] <= 'Z') mended[i] = static_cast<char>(mended[i] - 'A' + 'a');
  }
  const bool spaces = trimmed.size() != line.size();
  const bool cased = mended != trimmed;
  if ((spaces || cased) && ParseAnswer(mended)) {
    const std::string how = cased && spaces ? "case and by spaces at its ends"
                            : cased         ? "case"
                                            : "spaces at its ends";
    return "It differs from " + Quote(mended) + " only by " + how +
           ": the protocol's words are lower case, and a line has no spaces at its ends.";
  }

  // A map line or a mark with one of its words wrong.
  std::vector<std::string_view> words;
  for (std::size_t from = 0;;) {
    const std::size_t space = line.find(' ', from);
    words.push_back(line.substr(from, space - from));
    if (space == std::string_view::npos) break;
    from = space + 1;
  }
  const struct {
    std::string_view kind;
    std::string_view form;
  } FORMS[] = {{"map", "map X Y V"}, {"color", "color X Y NAME"}, {"text", "text X Y WORD"}};
  for (const auto& [kind, form] : FORMS) {
    if (words[0] != kind) continue;
    const bool empty_word =
        std::find(words.begin(), words.end(), std::string_view()) != words.end();
    if (words.size() != 4 || empty_word) {
      return "A " + std::string(kind) +
             " line is four words, one space between each: " + std::string(form) + ".";
    }
    const std::string board_range = "a number from 0 to " + std::to_string(core::GRID_SIZE - 1);
    if (!ParseNumber(words[1], core::GRID_SIZE - 1)) {
      return "Its column " + Quote(words[1]) + " is not " + board_range + NumberForm(words[1]) +
             ".";
    }
    if (!ParseNumber(words[2], core::GRID_SIZE - 1)) {
      return "Its row " + Quote(words[2]) + " is not " + board_range + NumberForm(words[2]) + ".";
    }
    const std::string_view last = words[3];
    if (kind == "map") {
      return "Its value " + Quote(last) + " is not a number from 0 to " + std::to_string(MAX_MAP) +
             NumberForm(last) + ", nor - to forget the cell.";
    }
    if (kind == "color") {
      std::string names;
      for (const std::string_view name : core::MARK_COLOUR_NAMES) {
        names += (names.empty() ? "" : ", ") + std::string(name);
      }
      return "Its colour " + Quote(last) + " is not one of " + names + ", nor - to clear the cell.";
    }
    return "Its text " + Quote(last) + " is not 1 to " +
           std::to_string(core::MARK_TEXT_CHARACTERS) +
           " printable ASCII characters, nor - to clear the cell.";
  }
  return "Standard output is for the protocol alone: write the robot's own messages to standard "
         "error.";
}

void LineSplitter::Feed(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    const std::string_view piece = bytes.substr(0, end);
    if (!skipping_) {
      // One byte over the limit is kept, as it may be the carriage return
      // that the line feed after it drops.
      const std::size_t room = MAX_LINE_BYTES + 1 - partial_.size();
      partial_.append(piece.substr(0, room));
      skipping_ = piece.size() > room;
    }
    if (skipping_ && !told_) {
      // Too long whatever follows: told now, not at a line feed that an
      // endless line never writes.
      Line line;
      line.too_long = true;
      partial_.resize(MAX_LINE_BYTES);
      line.text = std::move(partial_);
      lines_.push_back(std::move(line));
      partial_.clear();
      told_ = true;
    }
    if (end == std::string_view::npos) return;
    if (told_) {
      told_ = false;
      skipping_ = false;
      bytes.remove_prefix(end + 1);
      continue;
    }
    if (!partial_.empty() && partial_.back() == '\r') partial_.pop_back();
    Line line;
    line.too_long = skipping_ || partial_.size() > MAX_LINE_BYTES;
    if (line.too_long) partial_.resize(MAX_LINE_BYTES);
    line.text = std::move(partial_);
    lines_.push_back(std::move(line));
    partial_.clear();
    skipping_ = false;
    bytes.remove_prefix(end + 1);
  }
}

std::optional<Line> LineSplitter::Next() {
  if (lines_.empty()) return std::nullopt;
  Line line = std::move(lines_.front());
  lines_.pop_front();
  return line;
}

Session::Session(TimeLimits limits) : limits_(limits) {}

std::string Session::Hello() {
  if (greeted_ || over_) throw std::logic_error("the greeting is written once, first");
  greeted_ = true;
  expect_ = Expect::Ready;
  return HelloLine();
}

std::string Session::Pass(int pass) {
  if (!ready_ || over_ || expect_ != Expect::Nothing || (pass != 1 && pass != 2)) {
    throw std::logic_error("a pass begins between steps of a robot that is ready");
  }
  return PassLine(pass);
}

std::string Session::Sense(core::Cell robot, const core::Surroundings& around) {
  if (!ready_ || over_ || expect_ != Expect::Nothing) {
    throw std::logic_error("a sense is written between steps of a robot that is ready");
  }
  expect_ = Expect::MapOrMove;
  return SenseLine(robot, around);
}

std::string Session::End() {
  if (over_) throw std::logic_error("the session is over");
  over_ = true;
  expect_ = Expect::Nothing;
  return EndLine();
}

Event Session::Fail(std::string message, std::string hint) {
  over_ = true;
  expect_ = Expect::Nothing;
  return Fault{std::move(message), std::move(hint)};
}

Event Session::Take(const Line& line) {
  if (over_) return std::monostate{};
  if (line.too_long) return Fail(LongLineMessage(line.text));
  std::optional<Answer> answer = ParseAnswer(line.text);
  const bool is_ready = answer && std::holds_alternative<Ready>(*answer);
  // The greeting's own message wins over "not in the protocol", which then
  // gives only its hint.
  if (expect_ == Expect::Ready && !is_ready) {
    return Fail(OutOfTurnMessage(line.text, expect_),
                answer ? std::string() : RefusedLineHint(line.text));
  }
  if (!answer) return Fail(RefusedLineMessage(line.text), RefusedLineHint(line.text));
  if (expect_ == Expect::Nothing || (expect_ == Expect::Ready) != is_ready) {
    return Fail(OutOfTurnMessage(line.text, expect_));
  }
  if (is_ready) {
    ready_ = true;
    expect_ = Expect::Nothing;
    return std::get<Ready>(std::move(*answer));
  }
  if (const auto* moved = std::get_if<Moved>(&*answer)) {
    expect_ = Expect::Nothing;
    return *moved;
  }
  return std::visit([](auto&& taken) -> Event { return std::move(taken); }, std::move(*answer));
}

Event Session::TimeUp() {
  const std::optional<std::chrono::milliseconds> limit = TimeLimit();
  if (!limit) return std::monostate{};
  return Fail(NoAnswerMessage(*limit), expect_ == Expect::Ready ? NoReadyHint() : std::string());
}

std::optional<std::chrono::milliseconds> Session::TimeLimit() const {
  switch (expect_) {
    case Expect::Ready:
      return limits_.ready;
    case Expect::MapOrMove:
      return limits_.move;
    case Expect::Nothing:
      break;
  }
  return std::nullopt;
}

std::string ObstacleMessage(core::Cell cell) {
  return "The robot ran into an obstacle at column " + std::to_string(cell.x) + ", row " +
         std::to_string(cell.y) + ".";
}

std::string OffBoardMessage(core::Cell cell) {
  return "The robot ran off the board at column " + std::to_string(cell.x) + ", row " +
         std::to_string(cell.y) + ".";
}

std::string NoAnswerMessage(std::chrono::milliseconds limit) {
  const long long ms = limit.count();
  return "The robot did not answer within " +
         (ms % 1000 == 0 ? Plural(ms / 1000, "second") : Plural(ms, "millisecond")) + ".";
}

std::string RefusedLineMessage(std::string_view line) {
  return "The robot wrote a line that is not in the protocol: " + Quote(line) + ".";
}

std::string LongLineMessage(std::string_view first_bytes) {
  return "The robot wrote a line longer than " + std::to_string(MAX_LINE_BYTES) +
         " bytes: " + Quote(first_bytes) + ".";
}

std::string OutOfTurnMessage(std::string_view line, Expect expected) {
  switch (expected) {
    case Expect::Ready:
      return "The robot answered the greeting with " + Quote(line) + " instead of ready.";
    case Expect::MapOrMove:
      return "The robot answered a sense with " + Quote(line) + " instead of a map line or a move.";
    case Expect::Nothing:
      break;
  }
  return "The robot wrote " + Quote(line) + " when nothing was asked of it.";
}

std::string ExitMessage(int status) {
  return "The robot stopped: exit status " + std::to_string(status) + ".";
}

std::string SignalMessage(int signal) {
  std::string text = "The robot stopped: killed by signal " + std::to_string(signal);
  // The English description, whatever the locale; none for a real-time signal.
  if (const char* description = ::sigdescr_np(signal); description != nullptr) {
    text += " (" + std::string(description) + ")";
  }
  return text + ".";
}

std::string OutputClosedMessage() { return "The robot closed its standard output."; }

std::string InputClosedMessage() { return "The robot closed its standard input."; }

std::string CannotStartMessage(std::string_view program, int error) {
  const char* reason = ::strerrordesc_np(error);
  return "The robot cannot be started: " + Escape(program, false) + ": " +
         (reason != nullptr ? std::string(reason) : "error " + std::to_string(error)) + ".";
}

std::string NoReadyHint() {
  return "Kestrune waited for ready, and a line left in the robot's output buffer never "
         "arrives: flush after every line.";
}

std::string WithHint(const core::Fault& fault) {
  if (fault.hint.empty()) return fault.message;
  const std::size_t first_end = std::min(fault.message.find('\n'), fault.message.size());
  return fault.message.substr(0, first_end) + " " + fault.hint + fault.message.substr(first_end);
}

std::string Quote(std::string_view line) {
  std::string out = "\"";
  std::size_t characters = 0;
  std::size_t i = 0;
  while (i < line.size() && characters < QUOTED_CHARACTERS) {
    i += EscapeOne(line, i, true, out);
    ++characters;
  }
  if (i < line.size()) out += "...";
  return out + "\"";
}

std::string ErrorTail(std::string_view log) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!log.empty() && blank(log.back())) log.remove_suffix(1);
  if (log.empty()) return {};
  // The last lines, newest first.
  std::vector<std::string_view> lines;
  for (std::size_t end = log.size(); lines.size() < ERROR_TAIL_LINES;) {
    const std::size_t feed = end == 0 ? std::string_view::npos : log.rfind('\n', end - 1);
    const std::size_t begin = feed == std::string_view::npos ? 0 : feed + 1;
    std::string_view line = log.substr(begin, end - begin);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (feed == std::string_view::npos) break;
    end = feed;
  }
  // Whole lines while they fit; a newest line that alone is too long keeps
  // its end, cut between characters.
  std::vector<std::string> kept;
  std::size_t size = 0;
  for (const std::string_view line : lines) {
    std::vector<std::size_t> starts;
    std::string escaped = Escape(line, false, &starts);
    const std::size_t needed = escaped.size() + (kept.empty() ? 0 : 1);
    if (size + needed <= ERROR_TAIL_BYTES) {
      kept.push_back(std::move(escaped));
      size += needed;
      continue;
    }
    if (kept.empty()) {
      for (const std::size_t start : starts) {
        if (escaped.size() - start <= ERROR_TAIL_BYTES) {
          kept.push_back(escaped.substr(start));
          break;
        }
      }
    }
    break;
  }
  std::string tail;
  for (auto line = kept.rbegin(); line != kept.rend(); ++line) {
    if (!tail.empty() || line != kept.rbegin()) tail += '\n';
    tail += *line;
  }
  return tail;
}

std::string WithErrorTail(std::string message, std::string_view log) {
  const std::string tail = ErrorTail(log);
  if (!tail.empty()) message += "\n" + tail;
  return message;
}

}  // namespace robot
