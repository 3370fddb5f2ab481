// kestrune-sim --generate: a numbered set of random .maze files, made again
// byte for byte from the same seed.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "core/maze_generator.h"
#include "runner/exit_status.h"

namespace runner {

inline constexpr std::uint32_t MAX_GENERATED_MAZES = 1000000;

inline constexpr const char* DEFAULT_MAZE_PREFIX = "maze-";

struct GenerateOptions {
  std::uint32_t count = 0;  // 1 to MAX_GENERATED_MAZES
  // The part of a set to write: mazes first to first + count - 1 of a set of
  // `total` (0: of `count`), each the same file, name and bytes as in the
  // whole set.
  std::uint32_t first = 1;
  std::uint32_t total = 0;
  std::string prefix = DEFAULT_MAZE_PREFIX;  // the names' text before the number
  std::string out_dir;
  core::MazeKind kind = core::MazeKind::Corridors;
  double density = core::DEFAULT_SCATTER_DENSITY;  // Scatter only
  std::optional<std::uint32_t> seed;               // a random one when empty
  bool force = false;                              // replace existing files
  std::string command_line;                        // recorded in the set file
};

// The seed of maze `number` (from 1) of the set made with `set_seed`.
std::uint32_t MazeSeed(std::uint32_t set_seed, std::uint32_t number);

// "maze-0001.maze": the name of maze `number` of a set of `count`, its number
// padded to four digits, or to the digits of `count` when it has more, so
// that the names sort in the order of the numbers.
std::string MazeFileName(std::uint32_t number, std::uint32_t count,
                         const std::string& prefix = DEFAULT_MAZE_PREFIX);

// Writes the mazes of `options` as DIR/maze-0001.maze and on, each through the
// safe save, then the set file (SetFileName) that records how they were
// made, and prints "seed S" on `out`, S being the seed to give again for the
// same set. The folder is made when missing. Refuses (nothing written) when
// `force` is false and a file of the set, its set file among them, exists,
// or a set file of another set whose mazes are named alike is there; with
// `force`, such a set file is removed before any maze is written, so that
// no record is left of mazes that are no longer there. Failures go to `err`
// in words; returns EXIT_COMPLETED, or EXIT_FAILED on any failure (the seed
// printed all the same when only the set file could not be saved).
ExitStatus GenerateMazes(const GenerateOptions& options, std::ostream& out, std::ostream& err);

}  // namespace runner
