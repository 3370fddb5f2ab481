// Runs a list of maze files as kestrune-sim does, on several threads, and
// prints their results in the order of the list.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "runner/exit_status.h"
#include "runner/sim.h"

namespace runner {

inline constexpr unsigned MAX_JOBS = 1024;

// Told of every maze of a batch, in the order of the files, on the thread
// that runs the batch, once the maze's line is printed: the summary, and
// anything else made of the runs as a whole.
class MazeSink {
 public:
  virtual ~MazeSink() = default;
  // `record.opened` is false for a file that could not be read; its model
  // may be gone (null), as a sink takes the run's facts, not its board. Returns a
  // message for standard error, without the program's name, when something
  // went wrong, which fails the batch (EXIT_FAILED); empty when nothing did.
  virtual std::string Take(const RunRecord& record) = 0;
};

struct BatchOptions {
  std::uint64_t max_ticks = DEFAULT_MAX_TICKS;
  std::string weights_dir;  // empty: no .wei files
  unsigned jobs = 1;        // threads running mazes at once
  std::vector<std::string> mazes;
  bool progress = false;  // a progress line on the error stream, a terminal
  std::vector<MazeSink*> sinks;
  std::string pictures_dir;   // empty: no pictures
  bool pictures_map = false;  // the robot's final map in each picture
  // A robot program to run every maze with, started afresh for each;
  // none: the built-in robot.
  std::optional<RobotProgram> robot;
};

// The number of processors this process may run on (its affinity mask), at
// least 1.
unsigned AvailableCores();

// Runs every maze of `options` and writes one JSON line per readable maze to
// `out`, and one message per unreadable maze or failed .wei save to `err`,
// all in the order of options.mazes whatever the number of jobs. With a
// weights folder each run's final map goes to DIR/NAME.wei; of several mazes
// of one NAME the last one's map is left, and `err` says whose it replaced.
// A batch that also reads one of the maps it saves runs one maze at a time,
// so that the map is read before or after its new one is saved just as with
// one job. `out` is flushed before anything goes to `err`, so the two keep
// their order when they share a file.
// With a pictures folder each run's picture goes to DIR/PICTURE, PICTURE
// being the maze's name in PictureNames, which numbers a NAME that an
// earlier maze has; `err` says so at that maze's turn.
// Returns EXIT_FAILED when a file could not be read, a map or a picture not
// saved or a sink failed, else EXIT_TICK_LIMIT when a run hit the tick limit, else
// EXIT_COMPLETED.
ExitStatus RunBatch(const BatchOptions& options, std::ostream& out, std::ostream& err);

}  // namespace runner
