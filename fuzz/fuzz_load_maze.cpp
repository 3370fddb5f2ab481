// Fuzz target for reading .maze files: the reader's lines against a plain
// model of its line rules, every field with the Load Maze settings, taken as
// text and converted to int against a string stream, then the whole load
// with its conversions into a grid, which must hold only cell codes or the
// values it had before and equal the load through a string stream.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "core/model.h"
#include "csv/ifstream.h"
#include "files/maze_file.h"
#include "fuzz/memory_file.h"
#include "fuzz/oracle.h"

// The stream model of the load is an oracle too; what it includes is above.
FUZZ_ORACLE_BEGIN
#include "tests/support/stream_reading.h"
FUZZ_ORACLE_END

namespace {

using fuzz::Check;

constexpr std::int32_t kUntouched = 7;

void UseMazeSettings(csv::ifstream& reader) {
  reader.use_delimiter(',', "$$");
  reader.strip_quotes(true, '"', "&quot;");
}

FUZZ_ORACLE_BEGIN

// The lines next_line must return: split at line feeds, a carriage return
// dropped right before a line feed, the byte-order mark dropped from the
// first line, each line kept to MAX_LINE_LENGTH, the first empty line ending
// the input.
std::vector<std::string> ExpectedLines(const std::string& bytes) {
  std::vector<std::string> lines;
  const bool marked = bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
  std::size_t pos = 0;
  for (bool first = true;; first = false) {
    const std::size_t line_feed = bytes.find('\n', pos);
    const bool by_line_feed = line_feed != std::string::npos;
    std::string line = bytes.substr(pos, (by_line_feed ? line_feed : bytes.size()) - pos);
    if (by_line_feed && !line.empty() && line.back() == '\r') line.pop_back();
    if (first && marked) line.erase(0, 3);
    if (line.size() > csv::MAX_LINE_LENGTH) line.resize(csv::MAX_LINE_LENGTH);
    if (line.empty()) break;
    lines.push_back(line);
    if (!by_line_feed) break;
    pos = line_feed + 1;
  }
  return lines;
}

std::vector<std::string> SplitAtCarriageReturns(const std::string& line) {
  std::vector<std::string> parts(1);
  for (const char c : line) {
    if (c == '\r') {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

// The lines, seen through a reader whose delimiter and quote never occur in
// a line: a field then ends only at a carriage return.
void CheckLines(const std::string& path, const std::vector<std::string>& lines) {
  csv::ifstream reader(path.c_str());
  reader.use_delimiter('\n', "");
  reader.strip_quotes(false, '\n', "");
  for (const std::string& line : lines) {
    Check(reader.next_line());
    for (const std::string& part : SplitAtCarriageReturns(line)) {
      Check(reader.next_field() == part);
    }
    Check(reader.next_field().empty());
  }
  Check(!reader.next_line());
  Check(reader.line_number() == lines.size());
}

// Every field with the Load Maze settings: decoding never makes a field
// longer than its line, and past the last field there are only empty ones.
void CheckFields(const std::string& path, const std::vector<std::string>& lines) {
  csv::ifstream reader(path.c_str());
  UseMazeSettings(reader);
  for (const std::string& line : lines) {
    Check(reader.next_line());
    // A field ends at a comma or a carriage return, or at the line's end.
    std::size_t max_fields = 1;
    for (const char c : line) {
      if (c == ',' || c == '\r') ++max_fields;
    }
    for (std::size_t taken = 0; taken < max_fields; ++taken) {
      Check(reader.next_field().size() <= line.size());
    }
    Check(reader.next_field().empty());
  }
  Check(!reader.next_line());
}

// Every field of every line, and one past the last, converted to int by the
// reader and through a string stream: the same values, failures and
// messages, whose function signature is the same every time.
void CheckInts(const std::string& path, const std::vector<std::string>& lines) {
  csv::ifstream reader(path.c_str());
  csv::ifstream by_stream(path.c_str());
  UseMazeSettings(reader);
  UseMazeSettings(by_stream);
  static std::string signature;
  for (const std::string& line : lines) {
    Check(reader.next_line() && by_stream.next_line());
    std::size_t fields = 2;
    for (const char c : line) {
      if (c == ',' || c == '\r') ++fields;
    }
    for (std::size_t taken = 0; taken < fields; ++taken) {
      int value = 7;
      int expected_value = 8;
      const std::optional<std::string> expected =
          test_support::ExtractIntByStream(by_stream, expected_value);
      std::optional<std::string> message;
      try {
        reader >> value;
      } catch (const std::runtime_error& error) {
        message = error.what();
      }
      Check(value == expected_value && message.has_value() == expected.has_value());
      Check(!message || test_support::SameMessage(*message, *expected, signature));
    }
  }
}

// The whole load: a grid of cell codes or the values it had before, and one
// message for each bad line up to the bound, then the one saying it stopped.
void CheckLoad(const core::Grid& maze, const files::LoadResult& result, std::size_t bad_lines,
               std::size_t line_count) {
  Check(result.opened && result.read_error.empty());
  for (const std::int32_t cell : maze) {
    Check(cell == core::CELL_OBSTACLE || cell == core::CELL_OPEN || cell == kUntouched);
  }
  Check(bad_lines <= files::MAX_BAD_LINES && bad_lines <= line_count);
  Check(result.errors.size() == bad_lines + (result.stopped ? 1 : 0));
  Check(result.stopped == (bad_lines == files::MAX_BAD_LINES));
}

// The whole load as through a string stream.
void CheckLoadByStream(const core::Grid& maze, const files::LoadResult& result,
                       const std::string& path) {
  core::Grid by_stream;
  by_stream.fill(kUntouched);
  const files::LoadResult expected = test_support::LoadMazeByStream(by_stream, path);
  Check(maze == by_stream && result.opened == expected.opened &&
        result.read_error == expected.read_error && result.stopped == expected.stopped &&
        result.errors.size() == expected.errors.size());
  static std::string signature;
  for (std::size_t i = 0; i < result.errors.size(); ++i) {
    Check(
        result.errors[i].line == expected.errors[i].line &&
        test_support::SameMessage(result.errors[i].message, expected.errors[i].message, signature));
  }
}

FUZZ_ORACLE_END

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input().Fill(data, size);
  const std::string& path = fuzz::Input().path();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> lines = ExpectedLines(bytes);

  CheckLines(path, lines);
  CheckFields(path, lines);
  CheckInts(path, lines);

  core::Grid maze;
  maze.fill(kUntouched);
  std::size_t bad_lines = 0;
  const files::LoadResult result =
      files::LoadMazeFile(maze, path, [&bad_lines](const files::LoadError&) { ++bad_lines; });
  CheckLoad(maze, result, bad_lines, lines.size());
  CheckLoadByStream(maze, result, path);
  return 0;
}
