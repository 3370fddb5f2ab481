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
// Sets `writer` up as SaveMazeFile does and inserts the 16 rows of `maze`.
void WriteMaze(csv::ofstream& writer, const core::Grid& maze);

// A line that did not convert: its number (counting the lines the reader
// returned, from 1) and the reader's conversion message.
struct LoadError {
  std::uint32_t line = 0;
  std::string message;
};

// Load Maze gives up after this many lines that do not convert: a maze of 16
// rows has no use for more, and each one costs the user a message.
inline constexpr std::size_t MAX_BAD_LINES = 100;
// Reading stops after this many bytes, far beyond any maze: the bound for a
// device or a pipe that never ends.
inline constexpr std::uint64_t MAX_MAZE_FILE_BYTES = 16 * 1024 * 1024;

struct LoadResult {
  // False when the file cannot be opened for reading, or is a folder: the
  // grid is untouched and `open_error` says why, with the path.
  bool opened = false;
  std::string open_error;
  // Why the input ended early: a read error, or MAX_MAZE_FILE_BYTES read.
  std::string read_error;
  // The lines that did not convert, in file order; after the MAX_BAD_LINES-th
  // one last entry, at the same line, says that the load stopped there.
  std::vector<LoadError> errors;
  bool stopped = false;  // at the MAX_BAD_LINES-th line that did not convert
};

// Reads `path` into `maze` row by row from row 0, each cell as soon as its
// field converts: CELL_OBSTACLE for the int 1, CELL_OPEN for any other. A
// field that does not convert abandons the rest of its line, which is passed
// to `on_bad_line` at once, and the next line fills the same row. The load
// ends at a blank line, once row 15 is filled, at the bounds above and at
// the MAX_BAD_LINES-th bad line; fields after the 16th are ignored and rows
// the file does not reach keep their cells. Exceptions other than conversion
// errors (lack of memory, or one from `on_bad_line`) propagate.
LoadResult LoadMazeFile(core::Grid& maze, const std::string& path,
                        const std::function<void(const LoadError&)>& on_bad_line = {});

}  // namespace files
