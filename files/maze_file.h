// The .maze format: the obstacle layout as 16 lines of 16 comma-separated
// fields, 1 for an obstacle and 0 for any other cell.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/model.h"
#include "files/safe_save.h"

namespace files {

// Writes `maze` to `path`: line y holds cell (x, y) for x = 0 to 15, 1 where
// the cell is CELL_OBSTACLE and 0 otherwise; every line ends with CR LF, 528
// bytes in all. Saved through SaveFileSafely, with its failures.
SaveResult SaveMazeFile(const core::Grid& maze, const std::string& path);

// A line that did not convert: its number in the file (counting the lines
// the reader returned, from 1) and the reader's conversion message.
struct LoadError {
  std::uint32_t line = 0;
  std::string message;
};

struct LoadResult {
  // False when the file cannot be opened for reading (or is a folder); the
  // grid is then untouched and `open_error` says why, with the path.
  bool opened = false;
  std::string open_error;
  // Set when a read error cut the input short; the rows read before it keep
  // their new values.
  std::string read_error;
  // The lines that did not convert, in the order they were met.
  std::vector<LoadError> errors;
};

// Reads `path` into `maze` row by row, from row 0: a field whose int is 1
// makes CELL_OBSTACLE, any other int CELL_OPEN, each cell stored as soon as
// its field converts. A field that does not convert abandons the rest of
// its line, calls `on_bad_line` at once (before the next line is read) and
// leaves the row to the next line. A blank line ends the input; reading
// stops once row 15 is filled; fields after the 16th are ignored. The grid
// is not cleared first: rows the file does not reach keep their cells.
// Exceptions other than conversion errors (lack of memory, or one thrown by
// `on_bad_line`) propagate.
LoadResult LoadMazeFile(core::Grid& maze, const std::string& path,
                        const std::function<void(const LoadError&)>& on_bad_line = {});

}  // namespace files
