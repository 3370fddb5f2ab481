// The transcript's writer, its reader and the built-in robot's recording.
#include "robot/transcript.h"

#include <array>
#include <charconv>
#include <string>
#include <utility>

#include "core/utf8.h"

namespace robot {
namespace {

constexpr std::string_view VERSION_WORD = "kestrune-transcript";
constexpr std::size_t MAX_TRANSCRIPT_LINE_BYTES = 64 * 1024;

struct KindWord {
  core::FaultKind kind;
  std::string_view word;
};
constexpr std::array<KindWord, 10> FAULT_KINDS{{
    {core::FaultKind::Obstacle, "obstacle"},
    {core::FaultKind::OffBoard, "off-board"},
    {core::FaultKind::TimeLimit, "time-limit"},
    {core::FaultKind::Protocol, "protocol"},
    {core::FaultKind::Ended, "ended"},
    {core::FaultKind::NotStartable, "not-startable"},
    {core::FaultKind::MemoryLimit, "memory-limit"},
    {core::FaultKind::ProcessLimit, "process-limit"},
    {core::FaultKind::CpuLimit, "cpu-limit"},
    {core::FaultKind::FileSizeLimit, "file-size-limit"},
}};

struct HowWord {
  RunEnding::How how;
  std::string_view word;
};
constexpr std::array<HowWord, 3> ENDINGS{{
    {RunEnding::How::Completed, "completed"},
    {RunEnding::How::Stopped, "stopped"},
    {RunEnding::How::TickLimit, "ticks"},
}};

// The text with each backslash doubled and each byte that is neither
// printable ASCII nor part of a well-formed UTF-8 sequence written as \xHH.
std::string Escape(std::string_view text) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\\') {
      out += "\\\\";
      ++i;
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
      ++i;
    } else if (const std::size_t length = c >= 0x80 ? core::DecodeUtf8(text, i).length : 0;
               length != 0) {
      out.append(text.substr(i, length));
      i += length;
    } else {
      out += "\\x";
      out += HEX[c >> 4];
      out += HEX[c & 0x0F];
      ++i;
    }
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string MazeRows(const core::Grid& maze) {
  std::string rows;
  for (std::int32_t y = 0; y < core::GRID_SIZE; ++y) {
    for (std::int32_t x = 0; x < core::GRID_SIZE; ++x) {
      rows += maze[core::CellIndex({x, y})] == core::CELL_OBSTACLE ? '1' : '0';
    }
    rows += '\n';
  }
  return rows;
}

std::string MazeLines(std::string_view file, const core::Grid& maze) {
  return (file.empty() ? std::string("maze") : "maze " + Escape(file)) + "\n" + MazeRows(maze);
}

std::string RecordText(const Record& record) {
  std::string line = std::to_string(record.step) + " ";
  const RecordBody& body = record.body;
  if (const auto* sent = std::get_if<SentLine>(&body))
    return line + "> " + Escape(sent->text) + "\n";
  if (const auto* got = std::get_if<ReceivedLine>(&body))
    return line + "< " + Escape(got->text) + "\n";
  if (const auto* error = std::get_if<ErrorLine>(&body))
    return line + "! " + Escape(error->text) + "\n";
  if (const auto* load = std::get_if<MazeLoad>(&body))
    return line + MazeLines(load->file, load->maze);
  if (const auto* omitted = std::get_if<Omitted>(&body)) {
    return line + "omitted from " + std::to_string(omitted->from) + " map " +
           std::to_string(omitted->map) + " error " + std::to_string(omitted->error) + " mark " +
           std::to_string(omitted->mark) + "\n";
  }
  const auto& ending = std::get<RunEnding>(body);
  line += "end ";
  for (const auto& [how, word] : ENDINGS) {
    if (ending.how == how) return line + std::string(word) + "\n";
  }
  line += "fault ";
  for (const auto& [kind, word] : FAULT_KINDS) {
    if (ending.fault.kind == kind) line += std::string(word);
  }
  // The hint goes with the message, as the window shows it.
  return line + " " + Escape(WithHint(ending.fault)) + "\n";
}

// What a line holds after its first word and a space, when it opens with
// that word; the word alone gives an empty rest.
std::optional<std::string_view> After(std::string_view line, std::string_view word) {
  if (line == word) return std::string_view{};
  if (line.size() > word.size() && line.starts_with(word) && line[word.size()] == ' ') {
    return line.substr(word.size() + 1);
  }
  return std::nullopt;
}

class Reader {
 public:
  explicit Reader(std::istream& in) : in_(in) {}
  Transcript Read();

 private:
  [[noreturn]] void Fail(const std::string& what) const { throw TranscriptError(number_, what); }

  // The next line into line_, its line feed and a carriage return before it
  // dropped; false at the end of the file. A line is bounded, so that no file
  // can take the memory: the longest a writer makes is a message or a robot's
  // line with every byte escaped.
  bool NextLine() {
    line_.clear();
    std::streambuf& buffer = *in_.rdbuf();
    for (;;) {
      const int c = buffer.sbumpc();
      if (c == std::char_traits<char>::eof()) {
        if (line_.empty()) return false;
        ++number_;
        Fail("the file ends inside a line: it was cut short");
      }
      if (c == '\n') break;
      if (line_.size() == MAX_TRANSCRIPT_LINE_BYTES) {
        ++number_;
        Fail("the line is longer than " + std::to_string(MAX_TRANSCRIPT_LINE_BYTES) + " bytes");
      }
      line_ += static_cast<char>(c);
    }
    ++number_;
    if (!line_.empty() && line_.back() == '\r') line_.pop_back();
    return true;
  }

  void Need(const char* what) {
    if (!NextLine()) {
      ++number_;
      Fail(std::string("the file ends where ") + what + " should be");
    }
  }

  std::string Unescape(std::string_view text) const {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto c = static_cast<unsigned char>(text[i]);
      if (c < 0x20 || c == 0x7F) Fail("a control byte that should have been escaped");
      if (c != '\\') {
        out += text[i];
        continue;
      }
      if (i + 1 < text.size() && text[i + 1] == '\\') {
        out += '\\';
        ++i;
        continue;
      }
      const int high = i + 3 < text.size() && text[i + 1] == 'x' ? HexDigit(text[i + 2]) : -1;
      const int low = high >= 0 ? HexDigit(text[i + 3]) : -1;
      if (low < 0) Fail("a backslash that starts no escape (\\\\ or \\xHH)");
      out += static_cast<char>(high * 16 + low);
      i += 3;
    }
    return out;
  }

  std::uint64_t Number(std::string_view word, const char* what) const {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (word.empty() || error != std::errc{} || end != word.data() + word.size() ||
        (word.size() > 1 && word[0] == '0')) {
      Fail(std::string(what) + " is not a number: \"" + Escape(word) + "\"");
    }
    return value;
  }

  core::Grid ReadMaze() {
    core::Grid maze;
    maze.fill(core::CELL_OPEN);
    maze[core::CellIndex(core::GOAL_CELL)] = 0;
    for (std::int32_t y = 0; y < core::GRID_SIZE; ++y) {
      Need("a row of the maze");
      if (line_.size() != static_cast<std::size_t>(core::GRID_SIZE) ||
          line_.find_first_not_of("01") != std::string::npos) {
        Fail("row " + std::to_string(y) + " of the maze is not 16 cells of 0 and 1");
      }
      for (std::int32_t x = 0; x < core::GRID_SIZE; ++x) {
        if (line_[static_cast<std::size_t>(x)] == '1') {
          maze[core::CellIndex({x, y})] = core::CELL_OBSTACLE;
        }
      }
    }
    return maze;
  }

  void ReadHead(TranscriptHead& head) {
    Need("the version line");
    const std::optional<std::string_view> version = After(line_, VERSION_WORD);
    if (!version) Fail("not a transcript: it does not begin with \"kestrune-transcript\"");
    if (*version != std::to_string(TRANSCRIPT_VERSION)) {
      Fail("version \"" + Escape(*version) + "\" is not one this Kestrune reads (1)");
    }
    Need("the maze line");
    const std::optional<std::string_view> file = After(line_, "maze");
    if (!file) Fail("the maze line should come here");
    head.maze_file = Unescape(*file);
    head.maze = ReadMaze();
    Need("the robot line");
    if (line_ == "robot built-in") {
      head.built_in = true;
    } else if (const std::optional<std::string_view> name = After(line_, "robot program")) {
      head.built_in = false;
      head.robot_name = Unescape(*name);
      Need("the command line");
      const std::optional<std::string_view> command = After(line_, "command");
      if (!command) Fail("the command line should come here");
      head.command = Unescape(*command);
      Need("the limits line");
      ReadLimits(head.limits);
    } else {
      Fail("the robot line should be \"robot built-in\" or \"robot program NAME\"");
    }
    // The optional tick bound, or the first record.
    if (!NextLine()) return;
    if (const std::optional<std::string_view> ticks = After(line_, "ticks")) {
      head.max_ticks = Number(*ticks, "the tick bound");
      pending_ = false;
    } else {
      pending_ = true;
    }
  }

  void ReadLimits(TimeLimits& limits) {
    const std::optional<std::string_view> rest = After(line_, "limits ready");
    const std::size_t move = rest ? rest->find(" move ") : std::string_view::npos;
    if (move == std::string_view::npos)
      Fail("the limits line should be \"limits ready MS move MS\"");
    limits.ready = std::chrono::milliseconds(Number(rest->substr(0, move), "the ready limit"));
    limits.move = std::chrono::milliseconds(Number(rest->substr(move + 6), "the move limit"));
  }

  Record ReadRecord() {
    record_line_ = number_;
    Record record;
    const std::size_t space = line_.find(' ');
    if (space == std::string::npos) Fail("a record should be \"STEP WHAT ...\"");
    record.step = Number(std::string_view(line_).substr(0, space), "the step");
    const std::string rest = line_.substr(space + 1);
    if (const auto text = After(rest, ">")) {
      record.body = SentLine{Unescape(*text)};
    } else if (const auto got = After(rest, "<")) {
      record.body = ReceivedLine{Unescape(*got)};
    } else if (const auto error = After(rest, "!")) {
      record.body = ErrorLine{Unescape(*error)};
    } else if (const auto file = After(rest, "maze")) {
      MazeLoad load;
      load.file = Unescape(*file);
      load.maze = ReadMaze();
      record.body = std::move(load);
    } else if (const auto omitted = After(rest, "omitted")) {
      record.body = ReadOmitted(*omitted);
    } else if (const auto ending = After(rest, "end")) {
      record.body = ReadEnding(*ending);
    } else {
      Fail("a record of a kind this Kestrune does not know: \"" + Escape(rest) + "\"");
    }
    return record;
  }

  Omitted ReadOmitted(std::string_view text) const {
    static constexpr std::array<std::string_view, 4> WORDS{"from", "map", "error", "mark"};
    std::array<std::uint64_t, 4> values{};
    for (std::size_t i = 0; i < WORDS.size(); ++i) {
      const std::optional<std::string_view> rest = After(text, WORDS[i]);
      const std::size_t end = rest ? rest->find(' ') : std::string_view::npos;
      if (!rest || (end == std::string_view::npos) != (i + 1 == WORDS.size())) {
        Fail("the omitted record should be \"omitted from STEP map N error N mark N\"");
      }
      values[i] = Number(rest->substr(0, end), "a count of the omitted record");
      if (end != std::string_view::npos) text = rest->substr(end + 1);
    }
    return {values[0], values[1], values[2], values[3]};
  }

  RunEnding ReadEnding(std::string_view text) const {
    RunEnding ending;
    for (const auto& [how, word] : ENDINGS) {
      if (text == word) {
        ending.how = how;
        return ending;
      }
    }
    const std::optional<std::string_view> fault = After(text, "fault");
    const std::size_t space = fault ? fault->find(' ') : std::string_view::npos;
    if (space != std::string_view::npos) {
      for (const auto& [kind, word] : FAULT_KINDS) {
        if (fault->substr(0, space) != word) continue;
        ending.how = RunEnding::How::Fault;
        ending.fault.kind = kind;
        ending.fault.message = Unescape(fault->substr(space + 1));
        return ending;
      }
    }
    Fail("the end should be \"completed\", \"stopped\", \"ticks\" or \"fault KIND MESSAGE\"");
  }

  std::istream& in_;
  std::string line_;
  std::size_t number_ = 0;
  std::size_t record_line_ = 0;
  // The head's last look-ahead left a record in line_.
  bool pending_ = false;
};

Transcript Reader::Read() {
  Transcript transcript;
  ReadHead(transcript.head);
  std::uint64_t last_step = 0;
  bool ended = false;
  for (bool more = pending_ || NextLine(); more; more = NextLine()) {
    if (ended) Fail("a record after the end record");
    Record record = ReadRecord();
    if (record.step < last_step) {
      Fail("step " + std::to_string(record.step) + " comes after step " +
           std::to_string(last_step));
    }
    last_step = record.step;
    ended = std::holds_alternative<RunEnding>(record.body);
    transcript.record_lines.push_back(record_line_);
    transcript.records.push_back(std::move(record));
  }
  return transcript;
}

}  // namespace

TranscriptError::TranscriptError(std::size_t line, const std::string& what)
    : std::runtime_error("line " + std::to_string(line) + ": " + what + "."), line_(line) {}

Transcript ReadTranscript(std::istream& in) { return Reader(in).Read(); }

TranscriptWriter::TranscriptWriter(std::ostream& out, const TranscriptHead& head,
                                   std::size_t max_bytes)
    : out_(out), max_bytes_(max_bytes) {
  std::string text = std::string(VERSION_WORD) + " " + std::to_string(TRANSCRIPT_VERSION) + "\n" +
                     MazeLines(head.maze_file, head.maze);
  if (head.built_in) {
    text += "robot built-in\n";
  } else {
    text += (head.robot_name.empty() ? std::string("robot program")
                                     : "robot program " + Escape(head.robot_name)) +
            "\ncommand " + Escape(head.command) + "\nlimits ready " +
            std::to_string(head.limits.ready.count()) + " move " +
            std::to_string(head.limits.move.count()) + "\n";
  }
  if (head.max_ticks) text += "ticks " + std::to_string(*head.max_ticks) + "\n";
  out_ << text;
  written_ += text.size();
}

TranscriptWriter::Class TranscriptWriter::ClassOf(const Record& record) {
  if (std::holds_alternative<ErrorLine>(record.body)) return Class::Trimmable;
  const auto* got = std::get_if<ReceivedLine>(&record.body);
  if (got == nullptr) return Class::Kept;
  const std::optional<Answer> answer = ParseAnswer(got->text);
  if (answer && std::holds_alternative<MapValue>(*answer)) return Class::Trimmable;
  if (answer &&
      (std::holds_alternative<ColourMark>(*answer) || std::holds_alternative<TextMark>(*answer))) {
    return Class::Mark;
  }
  return Class::Kept;
}

void TranscriptWriter::Put(const Record& record) {
  if (finished_) return;
  const std::string text = RecordText(record);
  const Class kind = ClassOf(record);
  const std::size_t room = kind == Class::Trimmable ? max_bytes_ / 4 * 3
                           : kind == Class::Mark    ? max_bytes_
                                                    : written_ + text.size();
  if (written_ + text.size() > room) {
    if (!left_out_) omitted_.from = record.step;
    left_out_ = true;
    if (kind == Class::Mark) {
      ++omitted_.mark;
    } else if (std::holds_alternative<ErrorLine>(record.body)) {
      ++omitted_.error;
    } else {
      ++omitted_.map;
    }
    return;
  }
  out_ << text;
  written_ += text.size();
}

void TranscriptWriter::PutError(std::uint64_t step, std::string_view text) {
  for (std::size_t at = 0; at == 0 || at < text.size(); at += MAX_LINE_BYTES) {
    Put({step, ErrorLine{std::string(text.substr(at, MAX_LINE_BYTES))}});
  }
}

void TranscriptWriter::Write(const Record& record) {
  if (const auto* ending = std::get_if<RunEnding>(&record.body)) {
    End(record.step, *ending);
  } else if (const auto* error = std::get_if<ErrorLine>(&record.body)) {
    PutError(record.step, error->text);
  } else {
    Put(record);
  }
}

void TranscriptWriter::Sent(std::uint64_t step, std::string_view line) {
  if (line.ends_with('\n')) line.remove_suffix(1);
  Put({step, SentLine{std::string(line)}});
}

void TranscriptWriter::Received(std::uint64_t step, std::string_view line) {
  Put({step, ReceivedLine{std::string(line)}});
}

void TranscriptWriter::Errors(std::uint64_t step, std::string_view bytes) {
  while (!bytes.empty()) {
    if (partial_error_.empty()) partial_step_ = step;
    const std::size_t feed = bytes.find('\n');
    partial_error_.append(bytes.substr(0, feed));
    if (feed == std::string_view::npos) {
      // A line without end is written in pieces, so that it never grows.
      while (partial_error_.size() >= MAX_LINE_BYTES) {
        PutError(partial_step_, std::string_view(partial_error_).substr(0, MAX_LINE_BYTES));
        partial_error_.erase(0, MAX_LINE_BYTES);
        partial_step_ = step;
      }
      return;
    }
    if (partial_error_.ends_with('\r')) partial_error_.pop_back();
    PutError(partial_step_, partial_error_);
    partial_error_.clear();
    bytes.remove_prefix(feed + 1);
  }
}

void TranscriptWriter::MazeLoaded(std::uint64_t step, std::string_view file,
                                  const core::Grid& maze) {
  Put({step, MazeLoad{std::string(file), maze}});
}

void TranscriptWriter::Finish(std::uint64_t step) {
  if (finished_) return;
  if (!partial_error_.empty()) PutError(partial_step_, std::exchange(partial_error_, {}));
  if (left_out_) Put({step, omitted_});
  finished_ = true;
}

void TranscriptWriter::End(std::uint64_t step, const RunEnding& ending) {
  if (finished_) return;
  Finish(step);
  const std::string text = RecordText({step, ending});
  out_ << text;
  written_ += text.size();
}

void TranscribedRobot::BeginPass(const core::Model& model, core::Grid& map, std::int32_t pass) {
  writer_.Sent(moves_, PassLine(pass + 1));
  robot_.BeginPass(model, map, pass);
}

core::Reply TranscribedRobot::Ask(const core::Model& model, core::Grid& map) {
  writer_.Sent(moves_, SenseLine(model.RobotCell, core::Sense(model)));
  core::Reply reply = robot_.Ask(model, map);
  if (reply.kind == core::Reply::Kind::Moved) {
    writer_.Received(moves_, MoveWord(reply.move));
    ++moves_;
  }
  return reply;
}

std::string_view MoveWord(core::Direction move) {
  for (const auto& [word, direction] : MOVE_WORDS) {
    if (direction == move) return word;
  }
  return "stay";
}

}  // namespace robot
