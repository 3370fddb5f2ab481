// The .maze format: the obstacle layout as 16 lines of 16 comma-separated
// fields, 1 for an obstacle and 0 for any other cell.
#include "files/maze_file.h"

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "csv/ifstream.h"
#include "csv/ofstream.h"

namespace files {

namespace {

std::string Describe(const std::string& path, int error) {
  return path + ": " + std::generic_category().message(error);
}

}  // namespace

void WriteMaze(csv::ofstream& writer, const core::Grid& maze) {
  writer.use_delimiter(',', "$$");
  writer.quote_text_fields(true, '"', "&quot;");
  for (std::int32_t y = 0; y < core::GRID_SIZE; ++y) {
    for (std::int32_t x = 0; x < core::GRID_SIZE; ++x) {
      writer << (maze[core::CellIndex({x, y})] == core::CELL_OBSTACLE ? 1 : 0);
    }
    writer << '\n';
  }
}

SaveResult SaveMazeFile(const core::Grid& maze, const std::string& path) {
  return SaveFileSafely(path, [&maze](csv::ofstream& writer) { WriteMaze(writer, maze); });
}

LoadResult LoadMazeFile(core::Grid& maze, const std::string& path,
                        const std::function<void(const LoadError&)>& on_bad_line) {
  LoadResult result;
  errno = 0;
  csv::ifstream reader(path.c_str());
  if (!reader.is_open()) {
    const int error = errno != 0 ? errno : ENOENT;
    // A folder is reported as one, whatever else kept it from opening.
    std::error_code ignored;
    result.open_error =
        Describe(path, std::filesystem::is_directory(path, ignored) ? EISDIR : error);
    return result;
  }
  result.opened = true;
  reader.use_delimiter(',', "$$");
  reader.strip_quotes(true, '"', "&quot;");
  reader.limit_input(MAX_MAZE_FILE_BYTES);

  std::int32_t row = 0;
  while (row < core::GRID_SIZE && reader.next_line()) {
    try {
      for (std::int32_t x = 0; x < core::GRID_SIZE; ++x) {
        int value = 0;
        reader >> value;
        maze[core::CellIndex({x, row})] = value == 1 ? core::CELL_OBSTACLE : core::CELL_OPEN;
      }
      ++row;
    } catch (const std::runtime_error& conversion) {
      // The row stays: the next line is stored into it from column 0.
      const LoadError& error =
          result.errors.emplace_back(LoadError{reader.line_number(), conversion.what()});
      if (on_bad_line) {
        on_bad_line(error);
      }
      if (result.errors.size() == MAX_BAD_LINES) {
        const std::uint32_t line = reader.line_number();
        result.errors.push_back(
            {line, "Load Maze stopped at line no.:" + std::to_string(line) + ", filename:" + path +
                       ", after " + std::to_string(MAX_BAD_LINES) + " lines that did not convert"});
        result.stopped = true;
        break;
      }
    }
  }
  if (reader.bad() && errno == EISDIR && reader.line_number() == 0) {
    // A folder opens for reading; only its first read fails.
    result.opened = false;
    result.open_error = Describe(path, EISDIR);
  } else if (reader.input_limit_reached()) {
    result.read_error = path + ": longer than " + std::to_string(MAX_MAZE_FILE_BYTES) +
                        " bytes, far more than a maze holds; reading stopped after line " +
                        std::to_string(reader.line_number());
  } else if (reader.bad()) {
    result.read_error = Describe(path, errno != 0 ? errno : EIO);
  }
  return result;
}

}  // namespace files
