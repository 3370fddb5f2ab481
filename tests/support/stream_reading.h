// Load Maze as it read when every field went through a string stream: the
// rules that the reader's own conversion of fields must keep, for the
// differential tests and the fuzz target. The model's messages of bad lines
// stop where the function signature, which names the code, would begin.
#pragma once

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>

#include "core/model.h"
#include "csv/ifstream.h"
#include "files/maze_file.h"

namespace test_support {

// True when `message`, the reader's, is `expected`, the model's, followed
// by the function signature when `expected` ends where one begins. The
// reader's message is what an exception's what() gives: cut at a zero byte
// of the field, which the signature comes after. The first signature met is
// kept in `signature`, and every later one must be the same.
inline bool SameMessage(const std::string& message, const std::string& expected,
                        std::string& signature) {
  const std::size_t zero = expected.find('\0');
  if (zero != std::string::npos) return message == expected.substr(0, zero);
  const std::string mark = ", function:";
  const bool names_function =
      expected.size() >= mark.size() &&
      expected.compare(expected.size() - mark.size(), mark.size(), mark) == 0;
  if (!names_function) return message == expected;
  if (message.size() <= expected.size() || message.compare(0, expected.size(), expected) != 0) {
    return false;
  }
  if (signature.empty()) signature = message.substr(expected.size());
  return message.compare(expected.size(), std::string::npos, signature) == 0;
}

// The next field of `reader` to int through a string stream: the value is
// stored also when the conversion fails, and then the message is returned.
inline std::optional<std::string> ExtractIntByStream(csv::ifstream& reader, int& value) {
  const std::string token = reader.next_field();
  // As the reader kept it: one stream, emptied for each field.
  thread_local std::istringstream in;
  in.clear();
  in.str(token);
  int extracted{};
  in >> extracted;
  value = extracted;
  if (!in.fail()) return std::nullopt;
  return reader.conversion_error_message(token, "");
}

// LoadMazeFile, each field taken by ExtractIntByStream.
inline files::LoadResult LoadMazeByStream(core::Grid& maze, const std::string& path) {
  const auto describe = [&path](int error) {
    return path + ": " + std::generic_category().message(error);
  };
  files::LoadResult result;
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored)) {
    result.open_error = describe(EISDIR);
    return result;
  }
  errno = 0;
  csv::ifstream reader(path.c_str());
  if (!reader.is_open()) {
    result.open_error = describe(errno != 0 ? errno : ENOENT);
    return result;
  }
  result.opened = true;
  reader.use_delimiter(',', "$$");
  reader.strip_quotes(true, '"', "&quot;");
  reader.limit_input(files::MAX_MAZE_FILE_BYTES);
  std::int32_t row = 0;
  while (row < core::GRID_SIZE && reader.next_line()) {
    std::optional<std::string> failed;
    for (std::int32_t x = 0; x < core::GRID_SIZE && !failed; ++x) {
      int value = 0;
      failed = ExtractIntByStream(reader, value);
      if (!failed) {
        maze[core::CellIndex({x, row})] = value == 1 ? core::CELL_OBSTACLE : core::CELL_OPEN;
      }
    }
    if (!failed) {
      ++row;
      continue;
    }
    result.errors.push_back({reader.line_number(), *failed});
    if (result.errors.size() == files::MAX_BAD_LINES) {
      const std::uint32_t line = reader.line_number();
      result.errors.push_back({line, "Load Maze stopped at line no.:" + std::to_string(line) +
                                         ", filename:" + path + ", after " +
                                         std::to_string(files::MAX_BAD_LINES) +
                                         " lines that did not convert"});
      result.stopped = true;
      break;
    }
  }
  if (reader.input_limit_reached()) {
    result.read_error = path + ": longer than " + std::to_string(files::MAX_MAZE_FILE_BYTES) +
                        " bytes, far more than a maze holds; reading stopped after line " +
                        std::to_string(reader.line_number());
  } else if (reader.bad()) {
    result.read_error = describe(errno != 0 ? errno : EIO);
  }
  return result;
}

}  // namespace test_support
