// What the runner benchmarks share: their set of 10,000 seeded random
// solvable mazes (scattered obstacles, a quarter of the cells) as .maze
// files, and the median of their rounds.
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "core/maze_generator.h"
#include "runner/generate.h"
#include "tests/support/temp_dir.h"

namespace bench {

inline constexpr std::uint32_t MAZES = 10000;
inline constexpr std::uint32_t SET_SEED = 20261221;

// The set, written once per process in the .maze format and removed at exit.
// Written directly: the safe save syncs every file to disk, which would take
// most of a minute.
class MazeSet {
 public:
  MazeSet() {
    for (std::uint32_t i = 1; i <= MAZES; ++i) {
      const core::Grid maze = core::GenerateMaze(
          core::MazeKind::Scatter, runner::MazeSeed(SET_SEED, i), core::DEFAULT_SCATTER_DENSITY);
      std::string text;
      for (std::int32_t y = 0; y < core::GRID_SIZE; ++y) {
        for (std::int32_t x = 0; x < core::GRID_SIZE; ++x) {
          if (x != 0) text += ',';
          text += maze[core::CellIndex({x, y})] == core::CELL_OBSTACLE ? '1' : '0';
        }
        text += "\r\n";
      }
      paths_.push_back((dir_.path() / runner::MazeFileName(i, MAZES)).string());
      std::ofstream file(paths_.back(), std::ios::binary);
      if (!(file << text).flush()) {
        error_ = "cannot write " + paths_.back();
        return;
      }
    }
  }
  const std::vector<std::string>& paths() const { return paths_; }
  // Why the set could not be written; empty when it was.
  const std::string& error() const { return error_; }

 private:
  test_support::TempDir dir_;
  std::vector<std::string> paths_;
  std::string error_;
};

inline const MazeSet& Mazes() {
  static const MazeSet set;
  return set;
}

inline const std::vector<std::string>& MazeFiles() { return Mazes().paths(); }

template <class T, class Key>
T MedianBy(std::vector<T> values, Key key) {
  std::sort(values.begin(), values.end(),
            [&key](const T& a, const T& b) { return key(a) < key(b); });
  return values[values.size() / 2];
}

}  // namespace bench
